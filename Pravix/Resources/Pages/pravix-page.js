// Page kit shared by every page; each page loads it right after the optional test plan
// "e2e-plan.js" (present only in test runs).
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
  const logList = document.getElementById('log');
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
  // What the app called on this page: shown in the log, and told to a test run.
  function received(name, args) {
    const list = Array.prototype.slice.call(args);
    calls[name] = (calls[name] || 0) + 1;
    show('got', name + '(' + list.map(describe).join(', ') + ')');
    report(name, list);
  }
  function note(text) { show('note', text); }
  function value(id) { return document.getElementById(id).value.trim(); }
  function on(id, action) {
    document.getElementById(id).addEventListener('click', (event) => { event.preventDefault(); action(); });
  }
  function postMessage(name, text) {
    const handlers = window.webkit && window.webkit.messageHandlers;
    if (!handlers || !handlers[name]) {
      note('no "' + name + '" message handler here (not inside the app?)');
      return;
    }
    show('sent', '→ message ' + name + ' ' + describe(text));
    handlers[name].postMessage(text);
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

  return { query, hosts, command, navigate, received, note, value, on, postMessage, ready, encoded };
})();
