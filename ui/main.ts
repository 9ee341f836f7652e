import './styles/themes.css';
import './styles/controls.css';
import './styles/find-bar.css';
import { mount } from 'svelte';
import App from './App.svelte';
import { tabStore } from './model/tabs.svelte';
import { platform } from './platform/adapter';
import { pageRenderScheduler } from './render/render-scheduler.svelte';
import { settingsStore } from './settings/settings.svelte';
import { launchTiming } from './platform/launch-timing';
import { recentFiles } from './shell/recent-files.svelte';
import { uiState } from './shell/ui-state.svelte';
import { updateWindowTitle } from './shell/window-title';

launchTiming.mark('app-code');

const renderScheduler = pageRenderScheduler((message, tone, duration) => uiState.notices.toast(message, tone, duration));

const target = document.getElementById('app');
if (!target) throw new Error('Missing #app element');

mount(App, {
  target,
  props: {
    platform,
    tabs: tabStore,
    settings: settingsStore,
    ui: uiState,
    scheduler: renderScheduler,
    recent: recentFiles,
    updateWindowTitle,
  },
});
void recentFiles.refresh();
if (typeof requestIdleCallback === 'function') requestIdleCallback(() => renderScheduler.warmUp());
else setTimeout(() => renderScheduler.warmUp(), 300);

launchTiming.mark('ready');
launchTiming.useProcessStart(() => platform.processStartMs());
launchTiming.readyPainted();
// Outside the desktop host no launch file can come, so nothing is worth waiting for.
if (platform.platform !== 'desktop') launchTiming.settleLaunch();
