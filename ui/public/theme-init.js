// Runs before the first paint, as a classic script, so the stored theme is in place
// before any pixel is drawn. Anything unreadable leaves the system theme.
(function () {
  var theme = 'system';
  try {
    var stored = JSON.parse(localStorage.getItem('nivra.settings.v1') || 'null');
    if (stored && (stored.theme === 'light' || stored.theme === 'dark' || stored.theme === 'sepia')) {
      theme = stored.theme;
    }
  } catch (e) {}
  if (theme === 'system') {
    theme = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  }
  document.documentElement.dataset.theme = theme;
})();
