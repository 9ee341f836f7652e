import './styles/themes.css';
import { mount } from 'svelte';
import App from './App.svelte';
import { tabStore } from './model/tabs.svelte';
import { platform } from './platform/adapter';
import { settingsStore } from './settings/settings.svelte';
import { launchTiming } from './shell/launch-timing';

launchTiming.mark('app-code');
const target = document.getElementById('app');
if (!target) throw new Error('Missing #app element');
mount(App, { target, props: { platform, tabs: tabStore, settings: settingsStore } });
launchTiming.mark('ready');
launchTiming.useProcessStart(() => platform.processStartMs());
launchTiming.readyPainted();
// Outside the desktop host no launch file can come, so nothing is worth waiting for.
if (platform.platform !== 'desktop') launchTiming.settleLaunch();
