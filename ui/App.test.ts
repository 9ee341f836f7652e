import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import App from './App.svelte';
import { TabStore } from './model/tabs.svelte';
import { createDesktopAdapter } from './platform/desktop-adapter';
import { FakeBridge } from './platform/fake-bridge';
import { pageRenderScheduler } from './render/render-scheduler.svelte';
import { SettingsStore } from './settings/settings.svelte';
import { RecentFiles } from './shell/recent-files.svelte';
import { UiState } from './shell/ui-state.svelte';
import { WindowTitle } from './shell/window-title';

let app: ReturnType<typeof mount> | null = null;

afterEach(() => {
  if (app) unmount(app);
  app = null;
  document.body.innerHTML = '';
});

function launchAnswer(path: string, bytes: Uint8Array): ArrayBuffer {
  const head = new TextEncoder().encode(JSON.stringify({ path, name: path.split('/').pop(), modified: 1, size: bytes.length }));
  const answer = new Uint8Array(4 + head.length + bytes.length);
  new DataView(answer.buffer).setUint32(0, head.length, true);
  answer.set(head, 4);
  answer.set(bytes, 4 + head.length);
  return answer.buffer;
}

async function until(condition: () => boolean): Promise<void> {
  for (let i = 0; i < 200 && !condition(); i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
    flushSync();
  }
  expect(condition()).toBe(true);
}

test('launch files open into tabs, render in the reader and save back in their own encoding', async () => {
  const files: Record<string, Uint8Array> = {
    '/docs/notes.md': new TextEncoder().encode('\ufeff# Notes\r\n\r\nSome words here\r\n'),
    '/docs/feed.xml': new Uint8Array([0xfe, 0xff, 0x00, 0x3c, 0x00, 0x61, 0x00, 0x2f, 0x00, 0x3e]),
  };
  const bridge = new FakeBridge()
    .on('window_close_guard', () => null)
    .on('read_launch_file', (args) => {
      const path = (args as { path: string }).path;
      if (!files[path]) throw `NotAllowed|${path} wasn't opened in Nivra`;
      return launchAnswer(path, files[path]);
    });
  let paint: () => void = () => {};
  const titles: string[] = [];
  const platform = createDesktopAdapter({
    bridge,
    launchList: ['/docs/notes.md', '/docs/feed.xml', '/docs/other.md', '/docs/photo.png'],
    timing: { reportLaunchPathCount: () => {}, launchPathsArrived: () => {}, mark: () => {} },
    storage: null,
    caseInsensitivePaths: false,
    urls: { create: () => '', revoke: () => {} },
    now: Date.now,
    afterPaint: (callback) => void (paint = callback),
    setDocumentTitle: (title) => titles.push(title),
  });
  const tabs = new TabStore();
  const ui = new UiState(tabs);
  const title = new WindowTitle((text) => platform.setWindowTitle(text));
  const target = document.body.appendChild(document.createElement('div'));
  app = mount(App, {
    target,
    props: {
      platform,
      tabs,
      settings: new SettingsStore(null, null),
      ui,
      scheduler: pageRenderScheduler((message, tone, duration) => ui.notices.toast(message, tone, duration)),
      recent: new RecentFiles(async () => []),
      updateWindowTitle: () => title.update(tabs.active),
    },
  });
  flushSync();
  paint();
  await until(() => target.querySelector('.markdown-body h1') !== null);

  expect(tabs.documents.map((doc) => [doc.name, doc.eol, doc.bom, doc.encoding])).toEqual([
    ['notes.md', 'crlf', true, 'utf-8'],
    ['feed.xml', 'lf', false, 'utf-16be'],
  ]);
  expect([...target.querySelectorAll('[role=tab]')].map((tab) => tab.getAttribute('aria-label'))).toEqual(['notes.md', 'feed.xml']);
  expect(target.querySelector('.markdown-body h1')?.id).toBe('h-notes');
  expect(target.querySelector('.status')?.textContent).toContain('4 words');
  expect(titles.at(-1)).toBe('notes.md – Nivra');
  expect(ui.notices.toasts.map((toast) => [toast.tone, toast.message])).toEqual([
    [
      'info',
      'Skipped “photo.png”: Nivra opens Markdown (.md, .txt), JSON, XML and log files. Nivra can only open files you chose. Use Open (Ctrl+O) to open “other.md”.',
    ],
  ]);
  expect(document.documentElement.dataset.theme).toBe('light');

  const written: Record<string, Uint8Array> = {};
  bridge.on('write_file', (body, options) => {
    const hex = options!.headers!['x-nivra-path'];
    const path = new TextDecoder().decode(new Uint8Array(hex.match(/../g)!.map((pair) => parseInt(pair, 16))));
    written[path] = body as Uint8Array;
    return { path, name: path.split('/').pop(), modified: 2, size: (body as Uint8Array).length };
  });
  const edits: Record<string, string> = { 'notes.md': '# Notes\n\nMore', 'feed.xml': '<b/>' };
  for (const doc of [...tabs.documents]) {
    tabs.activate(doc.id);
    doc.setTextFromEditor(edits[doc.name]);
    flushSync();
    expect(titles.at(-1)).toBe(`• ${doc.name} – Nivra`);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, cancelable: true }));
    await until(() => doc.lastModified === 2);
    expect(titles.at(-1)).toBe(`${doc.name} – Nivra`);
  }
  expect(Object.fromEntries(Object.entries(written).map(([path, bytes]) => [path, [...bytes]]))).toEqual({
    '/docs/notes.md': [...new TextEncoder().encode('\ufeff# Notes\r\n\r\nMore')],
    '/docs/feed.xml': [0xfe, 0xff, 0x00, 0x3c, 0x00, 0x62, 0x00, 0x2f, 0x00, 0x3e],
  });
});

test('the settings button loads and toggles the panel, whose changes show at once; About opens over the shell', async () => {
  const platform = createDesktopAdapter({
    bridge: new FakeBridge().on('window_close_guard', () => null),
    launchList: [],
    timing: { reportLaunchPathCount: () => {}, launchPathsArrived: () => {}, mark: () => {} },
    storage: null,
    caseInsensitivePaths: false,
    urls: { create: () => '', revoke: () => {} },
    now: Date.now,
    afterPaint: () => {},
    setDocumentTitle: () => {},
  });
  const tabs = new TabStore();
  const ui = new UiState(tabs);
  const settings = new SettingsStore(null, null);
  const target = document.body.appendChild(document.createElement('div'));
  app = mount(App, {
    target,
    props: {
      platform,
      tabs,
      settings,
      ui,
      scheduler: pageRenderScheduler(() => {}),
      recent: new RecentFiles(async () => []),
      updateWindowTitle: () => {},
    },
  });
  flushSync();
  const toggle = target.querySelector<HTMLButtonElement>('[aria-controls="settings-panel"]')!;
  const panel = () => document.getElementById('settings-panel');

  toggle.click();
  await until(() => panel() !== null);
  expect(toggle.getAttribute('aria-expanded')).toBe('true');
  [...panel()!.querySelectorAll<HTMLButtonElement>('[role=radio]')].find((button) => button.textContent === 'Dark')!.click();
  flushSync();
  expect(document.documentElement.dataset.theme).toBe('dark');

  toggle.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
  toggle.click();
  flushSync();
  expect(panel()).toBeNull();
  expect(ui.overlays.open).toBeNull();

  ui.overlays.show('about');
  await until(() => document.querySelector('[role=dialog][aria-labelledby=about-title]') !== null);
});

test('a launched document’s render is asked for before its views mount, so the worker converts while they do', async () => {
  const bytes = new TextEncoder().encode('# Notes\n\nSome words here\n');
  const bridge = new FakeBridge().on('window_close_guard', () => null).on('read_launch_file', () => launchAnswer('/docs/notes.md', bytes));
  let paint: () => void = () => {};
  const platform = createDesktopAdapter({
    bridge,
    launchList: ['/docs/notes.md'],
    timing: { reportLaunchPathCount: () => {}, launchPathsArrived: () => {}, mark: () => {} },
    storage: null,
    caseInsensitivePaths: false,
    urls: { create: () => '', revoke: () => {} },
    now: Date.now,
    afterPaint: (callback) => void (paint = callback),
    setDocumentTitle: () => {},
  });
  const tabs = new TabStore();
  const ui = new UiState(tabs);
  const scheduler = pageRenderScheduler(() => {});
  const target = document.body.appendChild(document.createElement('div'));
  // Whether the reader was in the page when the document's render was asked for.
  const readerAtRequest: boolean[] = [];
  const schedule = scheduler.schedule.bind(scheduler);
  scheduler.schedule = (request) => {
    if (request.doc) readerAtRequest.push(target.querySelector('.reader-scroll') !== null);
    schedule(request);
  };
  app = mount(App, {
    target,
    props: { platform, tabs, settings: new SettingsStore(null, null), ui, scheduler, recent: new RecentFiles(async () => []), updateWindowTitle: () => {} },
  });
  flushSync();
  paint();
  await until(() => target.querySelector('.markdown-body h1') !== null);
  expect(readerAtRequest[0]).toBe(false);
});
