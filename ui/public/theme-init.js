// Runs as a classic script before the application's modules and before the first paint,
// so a page stored as dark never flashes light. It is its own file because the strict
// content security policy forbids inline scripts. Any failure leaves the light theme.
(function () {
  try {
    performance.mark('nivra:html');
  } catch (e) {
    // A page without a timeline still gets its theme.
  }
  var theme;
  try {
    var stored = JSON.parse(localStorage.getItem('nivra.settings.v1') || '{}');
    theme = stored.theme || 'system';
    if (theme === 'system') {
      theme = window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
    }
  } catch (e) {
    theme = 'light';
  }
  // Not validated: a value without a palette shows the light one, like a root without the attribute.
  document.documentElement.setAttribute('data-theme', theme);
})();

// A program started with files starts its render worker here, so that loading and compiling
// the worker's code runs beside the application's own instead of after the shell has
// mounted; the render engine takes it over (ui/render/early-worker.ts). A failure to load
// is noted, since it may come before anyone listens.
(function () {
  var launched = window.__NIVRA_LAUNCH__;
  if (!Array.isArray(launched) || launched.length === 0 || typeof Worker !== 'function') return;
  try {
    var worker = new Worker('/assets/render-worker.js', { type: 'module' });
    var early = { worker: worker, failed: false };
    worker.onerror = function (event) {
      early.failed = true;
      event.preventDefault();
    };
    window.__NIVRA_RENDER_WORKER__ = early;
    performance.mark('nivra:worker-started');
  } catch (e) {
    // The render engine starts its own.
  }
})();
