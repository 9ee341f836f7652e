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
