// The preference pages (onboarding, onboarding_CGPT, commentGPT, changePref): one form and one set
// of buttons, which speak the preference screen's own "http" links instead of page commands. Each
// page keeps its title lines and gives its own goal and style choices to `preferencePage`; loaded
// after pravix-page.js.

// What the screen calls on the page on every layout pass: 1 is dark, 2 light.
function nightModeSwitch(mode) {
  Kit.received('nightModeSwitch', arguments);
  document.body.classList.toggle('dark', Number(mode) === 1);
}

function preferencePage({ goals, tones }) {
  Kit.addSections(`
<section>
  <div class="muted" id="mode"></div>
</section>
<section id="goals">
  <h2>Your goals</h2>
  <label for="goal">What do you want to do most?</label>
  <select id="goal"></select>
  <label for="level">How often?</label>
  <select id="level"><option>every day</option><option>a few times a week</option><option>now and then</option></select>
</section>
<section id="plan">
  <h2>Your plan</h2>
  <label for="tone">Style</label>
  <select id="tone"></select>
  <label for="name">Your name (optional)</label>
  <input id="name" value="">
</section>
<section>
  <h2>Answers</h2>
  <div class="buttons" style="margin-top:0">
    <button id="saveAnswers">Save answers</button>
    <button id="saveFromChat" class="plain">Save (from chat)</button>
    <button id="savePlan" class="plain">Save as plan</button>
    <button id="saveGoals" class="plain">Save as goals</button>
    <button id="skip" class="plain">Skip</button>
    <button id="closeOnboarding" class="plain">Close</button>
    <button id="follow" class="plain">Follow</button>
  </div>
</section>
<section>
  <h2>Account</h2>
  <div class="buttons" style="margin-top:0">
    <button id="appleSignup">Sign up with Apple</button>
    <button id="googleSignup" class="plain">Sign up with Google</button>
    <button id="launchScreenBtn" class="plain">Continue</button>
  </div>
</section>
<section>
  <h2>More</h2>
  <div class="buttons" style="margin-top:0">
    <button id="terms" class="plain">Terms</button>
    <button id="privacy" class="plain">Privacy</button>
    <button id="privacySecondHost" class="plain">Privacy (other site)</button>
    <button id="privacyPage" class="plain">Privacy page</button>
    <button id="vibrate" class="plain">Vibrate</button>
    <button id="rateTheApp" class="plain">Rate the app</button>
    <button id="refresh" class="plain">Refresh</button>
    <button id="stories" class="plain">Stories</button>
    <button id="blank" class="plain">Blank</button>
  </div>
  <label for="linkUrl">Open a link (one path segment: browser; more: inside this screen)</label>
  <input id="linkUrl" value="https://example.org/about">
  <div class="buttons"><button id="openLink" class="plain">Open</button></div>
</section>`);
  for (const [id, choices] of [['goal', goals], ['tone', tones]]) {
    const select = document.getElementById(id);
    choices.forEach((choice) => select.add(new Option(choice)));
  }

  // "pageType" is the first query value of that name; "change&fromChat" arrives as "change" and a key.
  const pageType = Kit.query.get('pageType') || 'onboarding';
  const fromChat = Kit.query.has('fromChat');
  const section = location.hash.slice(1);
  document.getElementById('mode').textContent = 'Mode: ' + pageType + (fromChat ? ', from chat' : '') +
    (section ? ', section ' + section : '');
  if (pageType === 'change') document.getElementById('saveAnswers').textContent = 'Save changes';
  if (section === 'plan' || section === 'goals') {
    const target = document.getElementById(section);
    target.style.outline = '2px solid var(--accent)';
    Kit.ready(() => target.scrollIntoView());
  }
  const answers = () => {
    const result = { goal: Kit.value('goal'), level: Kit.value('level'), tone: Kit.value('tone') };
    if (Kit.value('name')) result.name = Kit.value('name');
    return result;
  };
  const bridge = (path) => Kit.navigate('http://' + Kit.hosts.bridge + path);
  Kit.on('saveAnswers', () => bridge('/changePref/' + Kit.encoded(answers())));
  Kit.on('saveFromChat', () => bridge('/changePrefFromChat/' + Kit.encoded(answers())));
  Kit.on('savePlan', () => bridge('/plan/' + Kit.encoded(answers())));
  Kit.on('saveGoals', () => bridge('/goals/' + Kit.encoded(answers())));
  Kit.on('skip', () => bridge('/skip/' + Kit.encoded({ skipped: true })));
  Kit.on('closeOnboarding', () => bridge('/onboarding/close'));
  Kit.on('follow', () => bridge('/follow/page'));
  Kit.on('appleSignup', () => Kit.navigate('http://' + Kit.hosts.signUp + '/appleSignup'));
  Kit.on('googleSignup', () => Kit.navigate('http://' + Kit.hosts.signUp + '/googleSignup'));
  // The app clicks this after an Apple sign-in.
  Kit.on('launchScreenBtn', () => {
    Kit.received('launchScreenBtn', []);
    document.getElementById('launchScreenBtn').textContent = 'Signed in ✓';
  });
  Kit.on('terms', () => bridge('/terms'));
  Kit.on('privacy', () => bridge('/privacy'));
  Kit.on('privacySecondHost', () => Kit.navigate('http://' + Kit.hosts.secondPrivacy + '/privacy.php'));
  Kit.on('privacyPage', () => bridge('/wellness/privacy.php'));
  Kit.on('vibrate', () => bridge('/vibrate'));
  Kit.on('rateTheApp', () => bridge('/ratetheapp'));
  Kit.on('refresh', () => bridge('/refresh'));
  Kit.on('stories', () => Kit.navigate('https://' + Kit.hosts.stories + '/'));
  Kit.on('blank', () => Kit.navigate('about:blank'));
  Kit.on('openLink', () => Kit.navigate(Kit.value('linkUrl')));
}
