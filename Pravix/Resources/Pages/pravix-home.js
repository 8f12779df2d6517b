// The home screen's pages (anime-pixmo-prompt, image-enhance-home, home): the page functions the
// home screen calls on all of them, the picture result of the two image pages, and the app's own
// commands every home page ends with. Loaded after pravix-page.js.

function loadPage() { Kit.received('loadPage', arguments); }
function closePage() { Kit.received('closePage', arguments); }
function reloadPage() { Kit.received('reloadPage', arguments); }
// Every home page has its section "result".
function gotoResultPage() {
  Kit.received('gotoResultPage', arguments);
  document.getElementById('result').scrollIntoView();
}
function triggerEncryption(request) {
  Kit.received('triggerEncryption', arguments, true);
  // The request holds the launch token.
  if (document.getElementById('encryptToken').checked) Kit.postMessage('encryptPayload', JSON.stringify(request), true);
}
function handleEncryptedPayload(payload) {
  Kit.received('handleEncryptedPayload', arguments, true);
  document.getElementById('encrypted').textContent = Kit.secretText(payload);
}

// The section "result" of an image page: one picture to keep, save or share, or several to save.
// Returns the picture's URL as the field holds it.
function imageResult() {
  Kit.addSections(`
<section id="result">
  <h2>Image</h2>
  <label for="imageUrl">Image URL</label>
  <input id="imageUrl" value="http://127.0.0.1:47311/images/sample-1.png">
  <img id="preview" class="picture" alt="">
  <div class="buttons">
    <button id="fav">Favourite</button>
    <button id="removeFav" class="plain">Remove favourite</button>
    <button id="download" class="plain">Save</button>
    <button id="share" class="plain">Share</button>
    <button id="favList" class="plain">Favourites</button>
  </div>
  <label for="imageUrls">Several images, one URL a line</label>
  <textarea id="imageUrls">http://127.0.0.1:47311/images/sample-1.png
http://127.0.0.1:47311/images/sample-2.png
http://127.0.0.1:47311/images/sample-3.png</textarea>
  <div class="buttons"><button id="downloadAll" class="plain">Save all</button></div>
</section>`);
  const imageUrl = () => Kit.value('imageUrl');
  const lines = (id) => Kit.value(id).split('\n').map((line) => line.trim()).filter((line) => line);
  const preview = () => { document.getElementById('preview').src = imageUrl(); };
  document.getElementById('imageUrl').addEventListener('input', preview);
  preview();
  Kit.on('fav', () => Kit.command('/fav/', { link: imageUrl() }));
  Kit.on('removeFav', () => Kit.command('/remove-fav/', { link: imageUrl() }));
  Kit.on('download', () => Kit.command('/download/', { link: imageUrl() }));
  Kit.on('share', () => Kit.command('/share/', { link: imageUrl() }));
  Kit.on('favList', () => Kit.command('/fav-list'));
  Kit.on('downloadAll', () => Kit.command('/download-all/', { images: lines('imageUrls') }));
  return imageUrl;
}

// The app's commands, encryption and a link, after the page's own sections.
function appCommands() {
  Kit.addSections(`
<section>
  <h2>App</h2>
  <label for="toastMessage">Toast message</label>
  <input id="toastMessage" value="Something went wrong, please try again">
  <div class="buttons">
    <button id="toast">Show toast</button>
    <button id="settings" class="plain">Settings</button>
    <button id="giveToken" class="plain">Give token</button>
    <button id="loadHome" class="plain">Load home</button>
    <button id="regenerate" class="plain">Regenerate</button>
    <button id="reload" class="plain">Reload (ad)</button>
    <button id="navigateBack" class="plain">Back</button>
  </div>
</section>
<section>
  <h2>Encryption</h2>
  <label for="plaintext">Text to encrypt</label>
  <input id="plaintext" value="hello from the page">
  <label><input id="encryptToken" type="checkbox" checked style="width:auto"> encrypt the token the app hands over</label>
  <div class="buttons"><button id="encrypt">Encrypt</button></div>
  <pre id="encrypted" class="muted"></pre>
</section>
<section>
  <h2>Open a link</h2>
  <input id="linkUrl" value="https://example.org/">
  <div class="buttons"><button id="openLink" class="plain">Open</button></div>
</section>`);
  Kit.on('toast', () => Kit.command('/show-toast/', { message: Kit.value('toastMessage') }));
  Kit.on('settings', () => Kit.command('/settings'));
  Kit.on('giveToken', () => Kit.command('/give-token'));
  Kit.on('loadHome', () => Kit.command('/load-home'));
  Kit.on('regenerate', () => Kit.command('/regenerate'));
  Kit.on('reload', () => Kit.command('/reload'));
  Kit.on('navigateBack', () => Kit.command('/navigate-back'));
  Kit.on('encrypt', () => Kit.postMessage('encryptPayload', document.getElementById('plaintext').value));
  Kit.on('openLink', () => Kit.navigate(Kit.value('linkUrl')));
}
