// Page kit shared by every page; each page loads it right after the optional test plan
// "e2e-plan.js" (present only in test runs), and the look from "pravix-page.css".
const Kit = (() => {
  const query = new URLSearchParams(location.search);
  const plan = window.pravixE2EPlan || null;
  const body = document.body;
  const pageName = body.dataset.page;
  // Preference pages speak "http" and have no dispatcher: their reports travel as a "follow" command.
  const preferences = body.dataset.bridge === 'preferences';
  // The app does not tell its pages its hosts: these are the defaults of the app configuration.
  const overrides = (plan && plan.hosts) || {};
  const hosts = {
    bridge: query.get('bridgeHost') || overrides.bridge || 'bridge.pravix.invalid',
    signUp: overrides.signUp || 'signup.pravix.invalid',
    secondPrivacy: overrides.secondPrivacy || 'privacy.pravix.invalid',
    stories: overrides.stories || 'stories.pravix.invalid',
  };
  // Every page ends with its log and its query, which the kit fills; a page may hold its own log.
  const main = document.querySelector('main') || body;
  if (!document.getElementById('log')) {
    main.insertAdjacentHTML('beforeend', `
<section>
  <h2>Log</h2>
  <p class="muted" style="margin:0 0 6px">→ what the page sent; the other lines are what the app called on it.</p>
  <ol id="log"></ol>
</section>
<section>
  <details><summary class="muted">Page query</summary><pre id="query"></pre></details>
</section>`);
  }
  const logList = document.getElementById('log');
  const logSection = logList.closest('section');
  const queue = [];
  const calls = {};
  // A navigation replaces one that has not been decided yet, so commands leave one at a time.
  const gapMs = 250;
  let busy = false;

  const theme = query.get('themeColour');
  if (theme && /^[0-9a-fA-F]{6}$/.test(theme)) {
    document.documentElement.style.setProperty('--accent', '#' + theme);
  }
  if (query.has('dark')) body.classList.add('dark');

  function describe(value) {
    const text = typeof value === 'string' ? "'" + value + "'" : JSON.stringify(value);
    return text === undefined ? 'undefined' : text.length > 240 ? text.slice(0, 240) + '…' : text;
  }
  function show(kind, text) {
    const item = document.createElement('li');
    item.className = kind;
    item.textContent = new Date().toTimeString().slice(0, 8) + '  ' + text;
    logList.insertBefore(item, logList.firstChild);
    while (logList.children.length > 80) logList.removeChild(logList.lastChild);
  }
  function pump() {
    if (busy || queue.length === 0) return;
    busy = true;
    const url = queue.shift();
    setTimeout(() => {
      location.href = url;
      setTimeout(() => { busy = false; pump(); }, gapMs);
    }, 0);
  }
  function navigate(url, quiet) {
    if (!quiet) show('sent', '→ ' + (url.length > 160 ? url.slice(0, 160) + '…' : url));
    queue.push(url);
    pump();
  }
  function encoded(payload) {
    return encodeURIComponent(typeof payload === 'string' ? payload : JSON.stringify(payload));
  }
  // A page command: the bridge host, the command's path and its payload, percent-encoded.
  function command(path, payload) {
    const scheme = preferences ? 'http://' : 'https://';
    navigate(scheme + hosts.bridge + path + (payload === undefined ? '' : encoded(payload)));
  }
  function report(name, detail) {
    if (!plan) return;
    const base = preferences ? 'http://' + hosts.bridge + '/follow' : 'https://' + hosts.bridge;
    navigate(base + '/e2e-report/' + name + '/' + encodeURIComponent(JSON.stringify(detail === undefined ? null : detail)), true);
  }
  // SHA-256 of a text's UTF-8 bytes, in lower-case hexadecimal (synchronous, so reports keep
  // their order).
  function sha256(text) {
    const bytes = new TextEncoder().encode(text);
    const k = [];
    const h = [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19];
    for (let n = 2, found = 0; found < 64; n++) {
      let prime = true;
      for (let d = 2; d * d <= n; d++) if (n % d === 0) { prime = false; break; }
      if (prime) k[found++] = (Math.pow(n, 1 / 3) % 1) * 4294967296 | 0;
    }
    const length = ((bytes.length + 9 + 63) >> 6) << 6;
    const data = new Uint8Array(length);
    data.set(bytes);
    data[bytes.length] = 0x80;
    const view = new DataView(data.buffer);
    view.setUint32(length - 8, Math.floor(bytes.length / 0x20000000));
    view.setUint32(length - 4, bytes.length * 8);
    const w = new Array(64);
    const rotr = (x, n) => (x >>> n) | (x << (32 - n));
    for (let offset = 0; offset < length; offset += 64) {
      for (let i = 0; i < 16; i++) w[i] = view.getUint32(offset + i * 4);
      for (let i = 16; i < 64; i++) {
        const s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >>> 3);
        const s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >>> 10);
        w[i] = (w[i - 16] + s0 + w[i - 7] + s1) | 0;
      }
      let [a, b, c, d, e, f, g, hh] = h;
      for (let i = 0; i < 64; i++) {
        const t1 = (hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i]) | 0;
        const t2 = ((rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) | 0;
        hh = g; g = f; f = e; e = (d + t1) | 0; d = c; c = b; b = a; a = (t1 + t2) | 0;
      }
      [a, b, c, d, e, f, g, hh].forEach((value, i) => { h[i] = (h[i] + value) | 0; });
    }
    return h.map((value) => (value >>> 0).toString(16).padStart(8, '0')).join('');
  }
  // A secret (the launch token, a payload that holds the key) is shown and reported only by its
  // digest and length: report URLs are navigations, which the app prints.
  function digest(value) {
    const text = typeof value === 'string' ? value : JSON.stringify(value);
    return text === undefined ? null : { sha256: sha256(text), length: new TextEncoder().encode(text).length };
  }
  // What the app called on this page: shown in the log, and told to a test run. `secret` when the
  // arguments hold a secret.
  function received(name, args, secret) {
    const list = Array.prototype.slice.call(args).map((value) => (secret ? digest(value) : value));
    calls[name] = (calls[name] || 0) + 1;
    show('got', name + '(' + list.map(describe).join(', ') + ')');
    report(name, list);
  }
  function note(text) { show('note', text); }
  function value(id) { return document.getElementById(id).value.trim(); }
  function on(id, action) {
    document.getElementById(id).addEventListener('click', (event) => { event.preventDefault(); action(); });
  }
  // `secret` when the text holds a secret: the log shows its digest.
  function postMessage(name, text, secret) {
    const handlers = window.webkit && window.webkit.messageHandlers;
    if (!handlers || !handlers[name]) {
      note('no "' + name + '" message handler here (not inside the app?)');
      return;
    }
    show('sent', '→ message ' + name + ' ' + describe(secret ? digest(text) : text));
    handlers[name].postMessage(text);
  }
  // Shared sections of a kind of page (shared scripts add them): after the page's own, before the log.
  function addSections(html) {
    if (logSection && logSection.parentNode === main) logSection.insertAdjacentHTML('beforebegin', html);
    else main.insertAdjacentHTML('beforeend', html);
  }
  function showQuery() {
    const target = document.getElementById('query');
    if (!target) return;
    const rows = [];
    query.forEach((v, k) => rows.push(v === '' ? k : k + ' = ' + v));
    target.textContent = rows.length ? rows.join('\n') : '(no query)';
  }

  // The optional test plan: per page, steps that fill fields, click buttons, tell where elements
  // are and wait for the app.
  // Runs `then` once every queued navigation has left.
  function afterQueue(then) {
    const check = () => (busy || queue.length ? setTimeout(check, 50) : then());
    setTimeout(check, 0);
  }
  function runSteps(steps) {
    let index = 0;
    const next = () => {
      if (index >= steps.length) { report('planDone', pageName); return; }
      const step = steps[index++];
      if (step.set) {
        for (const id of Object.keys(step.set)) {
          const field = document.getElementById(id);
          if (!field) { report('planError', 'no field ' + id); return; }
          field.value = step.set[id];
          field.dispatchEvent(new Event('input'));
        }
        next();
      } else if (step.click) {
        const button = document.getElementById(step.click);
        if (!button) { report('planError', 'no button ' + step.click); return; }
        button.click();
        afterQueue(next);
      } else if (step.locate) {
        // Where elements are on screen (viewport points), for a test that clicks them like a person.
        const rects = {};
        for (const id of step.locate) {
          const element = document.getElementById(id);
          if (!element) { report('planError', 'no element ' + id); return; }
          const r = element.getBoundingClientRect();
          rects[id] = { x: r.left, y: r.top, width: r.width, height: r.height };
        }
        report('located', rects);
        afterQueue(next);
      } else if (step.shown) {
        // What the page shows a person (its log and results), for a test that checks it.
        report('shown', document.body.innerText);
        afterQueue(next);
      } else if (step.wait) {
        setTimeout(next, step.wait);
      } else if (step.waitFor) {
        const want = step.count || 1;
        const started = Date.now();
        let retried = Date.now();
        const poll = () => {
          if ((calls[step.waitFor] || 0) >= want) { next(); return; }
          if (Date.now() - started > (step.timeout || 20000)) { report('planError', 'no call of ' + step.waitFor); return; }
          if (step.retryClick && Date.now() - retried > (step.every || 1000)) {
            retried = Date.now();
            document.getElementById(step.retryClick).click();
          }
          setTimeout(poll, 50);
        };
        poll();
      } else {
        report('planError', 'unknown step ' + JSON.stringify(step));
      }
    };
    next();
  }

  const starters = [];
  function ready(action) { starters.push(action); }
  window.addEventListener('load', () => {
    showQuery();
    // Commands sent while the page itself is still loading would compete with its load.
    setTimeout(() => {
      report('loaded', { page: pageName, search: location.search, hash: location.hash });
      starters.forEach((action) => action());
      const steps = plan && plan.pages && plan.pages[pageName];
      if (steps) afterQueue(() => runSteps(steps));
    }, 100);
  });

  // A secret as the page may show it: its digest and length.
  function secretText(value) { return describe(digest(value)); }
  return { query, hosts, command, navigate, received, note, value, on, postMessage, ready, encoded, addSections, secretText };
})();
