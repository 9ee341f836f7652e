import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import App from './App.svelte';
import { TabStore } from './model/tabs.svelte';
import { createDesktopAdapter } from './platform/desktop-adapter';
import { FakeBridge } from './platform/fake-bridge';
import { SettingsStore } from './settings/settings.svelte';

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

test('launch files open through the adapter into documents listed on the start page', async () => {
  const files: Record<string, Uint8Array> = {
    '/docs/notes.md': new Uint8Array([0xef, 0xbb, 0xbf, 0x61, 0x0d, 0x0a, 0x62]),
    '/docs/feed.xml': new Uint8Array([0xfe, 0xff, 0x00, 0x3c, 0x00, 0x61, 0x00, 0x2f, 0x00, 0x3e]),
  };
  const bridge = new FakeBridge().on('read_launch_file', (args) => {
    const path = (args as { path: string }).path;
    if (!files[path]) throw `NotAllowed|${path} wasn't opened in Nivra`;
    return launchAnswer(path, files[path]);
  });
  let paint: () => void = () => {};
  const platform = createDesktopAdapter({
    bridge,
    launchList: ['/docs/notes.md', '/docs/feed.xml', '/docs/other.md', '/docs/photo.png'],
    timing: { reportLaunchPathCount: () => {}, launchPathsArrived: () => {}, mark: () => {} },
    storage: null,
    caseInsensitivePaths: false,
    urls: { create: () => '', revoke: () => {} },
    now: Date.now,
    afterPaint: (callback) => void (paint = callback),
    setDocumentTitle: () => {},
  });
  const tabs = new TabStore();
  const target = document.body.appendChild(document.createElement('div'));
  app = mount(App, { target, props: { platform, tabs, settings: new SettingsStore(null, null) } });
  flushSync();
  paint();
  await new Promise((resolve) => setTimeout(resolve, 0));
  flushSync();
  expect(tabs.documents.map((doc) => [doc.name, doc.text, doc.eol, doc.bom, doc.encoding])).toEqual([
    ['notes.md', 'a\nb', 'crlf', true, 'utf-8'],
    ['feed.xml', '<a/>', 'lf', false, 'utf-16be'],
  ]);
  expect(tabs.active?.name).toBe('notes.md');
  expect(target.querySelector('li[data-path="/docs/notes.md"]')?.textContent).toContain('notes.md — 3 characters');
  expect([...target.querySelectorAll('[role=alert]')].map((alert) => alert.textContent)).toEqual([
    'Skipped “photo.png”.',
    'Nivra can only open files you chose. Use Open (Ctrl+O) to open “other.md”.',
  ]);
  expect(document.documentElement.dataset.theme).toBe('light');

  const written: Record<string, Uint8Array> = {};
  bridge.on('write_file', (body, options) => {
    const hex = options!.headers!['x-nivra-path'];
    const path = new TextDecoder().decode(new Uint8Array(hex.match(/../g)!.map((pair) => parseInt(pair, 16))));
    written[path] = body as Uint8Array;
    return { path, name: path.split('/').pop(), modified: 2, size: (body as Uint8Array).length };
  });
  for (const button of target.querySelectorAll<HTMLButtonElement>('li button')) button.click();
  await new Promise((resolve) => setTimeout(resolve, 0));
  flushSync();
  expect(written).toEqual(files);
  expect(tabs.documents.map((doc) => doc.lastModified)).toEqual([2, 2]);
});
