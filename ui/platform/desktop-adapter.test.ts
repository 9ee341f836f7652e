import { beforeEach, describe, expect, test, vi, type Mock } from 'vitest';
import { createDesktopAdapter, type DesktopEnvironment } from './desktop-adapter';
import { isUserFacing } from './errors';
import { FakeBridge } from './fake-bridge';
import { RECENT_KEY } from './recent-list';
import { EMPTY_BATCH, type DraftRecord, type FileRef, type OpenBatch, type PlatformAdapter } from './types';

const utf8 = (text: string) => new TextEncoder().encode(text);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

interface HostFile {
  bytes: Uint8Array;
  modified: number | null;
}

/** A host with a few files on its known-files list, answering like the real one. */
function fakeHost(files: Record<string, HostFile>): FakeBridge {
  const bridge = new FakeBridge();
  const known = (path: string) => {
    if (!(path in files)) throw `NotAllowed|${path} wasn't opened in Nivra`;
    return files[path];
  };
  const stat = (path: string) => ({
    path,
    name: path.slice(path.lastIndexOf('/') + 1),
    modified: known(path).modified,
    size: known(path).bytes.length,
    identity: `2049:${path.length}`,
  });
  return bridge
    .on('stat_file', (args) => stat((args as { path: string }).path))
    .on('read_file', (args) => known((args as { path: string }).path).bytes.slice().buffer)
    .on('read_launch_file', (args) => {
      const path = (args as { path: string }).path;
      const head = utf8(JSON.stringify(stat(path)));
      const answer = new Uint8Array(4 + head.length + files[path].bytes.length);
      new DataView(answer.buffer).setUint32(0, head.length, true);
      answer.set(head, 4);
      answer.set(files[path].bytes, 4 + head.length);
      return answer.buffer;
    })
    .on('write_file', (body, options) => {
      const hex = options!.headers!['x-nivra-path'];
      const path = new TextDecoder().decode(new Uint8Array(hex.match(/../g)!.map((pair) => parseInt(pair, 16))));
      known(path);
      files[path] = { bytes: body as Uint8Array, modified: 9000 };
      return stat(path);
    })
    .on('launch_files', () => [])
    .on('window_set_title', () => null)
    .on('window_close_guard', () => null)
    .on('window_close', () => null);
}

class MemoryStorage {
  items = new Map<string, string>();
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => void this.items.set(key, value);
}

let timing: { reportLaunchPathCount: Mock<(count: number) => void>; launchPathsArrived: Mock<() => void>; mark: Mock<(step: string) => void> };
let paints: (() => void)[];
let storage: MemoryStorage;
let urls: { create: Mock<(blob: Blob) => string>; revoke: Mock<(url: string) => void> };
let title: string;

beforeEach(() => {
  timing = { reportLaunchPathCount: vi.fn(), launchPathsArrived: vi.fn(), mark: vi.fn() };
  paints = [];
  storage = new MemoryStorage();
  let next = 0;
  urls = { create: vi.fn((_blob: Blob) => `blob:nivra/${++next}`), revoke: vi.fn() };
  title = '';
});

function adapterFor(bridge: FakeBridge, overrides: Partial<DesktopEnvironment> = {}): PlatformAdapter {
  return createDesktopAdapter({
    bridge,
    launchList: null,
    timing,
    storage,
    caseInsensitivePaths: false,
    urls,
    now: () => 1_700_000_000_000,
    afterPaint: (callback) => void paints.push(callback),
    setDocumentTitle: (text) => void (title = text),
    ...overrides,
  });
}

const paint = () => paints.splice(0).forEach((callback) => callback());

const docA: HostFile = { bytes: utf8('# A\n'), modified: 1000 };
const docB: HostFile = { bytes: utf8('{"b":1}'), modified: 2000 };
const pathRef = (path: string): FileRef => ({
  id: `path:${path}`,
  name: path.slice(path.lastIndexOf('/') + 1),
  native: path,
  writable: true,
});

describe('opening a path', () => {
  test('stats, then reads, and makes a ref from the stat', async () => {
    const bridge = fakeHost({ '/docs/a.md': docA });
    const opened = await adapterFor(bridge).read(pathRef('/docs/a.md'));
    expect(bridge.commands()).toEqual(['stat_file', 'read_file']);
    expect(opened.ref).toEqual(pathRef('/docs/a.md'));
    expect(new TextDecoder().decode(opened.bytes)).toBe('# A\n');
    expect(opened.version).toEqual({ modified: 1000, size: 4, identity: '2049:10' });
  });

  test('read keeps the ref’s id', async () => {
    const bridge = fakeHost({ '/docs/a.md': docA });
    const opened = await adapterFor(bridge).read({ ...pathRef('/docs/a.md'), id: 'path:kept' });
    expect(opened.ref.id).toBe('path:kept');
  });

  test('ids ignore letter case only where paths do', async () => {
    const bridge = fakeHost({ 'C:/Docs/A.md': docA });
    const windows = await adapterFor(bridge, { caseInsensitivePaths: true }).openDraftFile('C:/Docs/A.md');
    const other = await adapterFor(bridge).openDraftFile('C:/Docs/A.md');
    expect(windows?.ref.id).toBe('path:c:/docs/a.md');
    expect(other?.ref.id).toBe('path:C:/Docs/A.md');
  });

  test('a file that was not opened in Nivra answers the NotAllowed message', async () => {
    const error = await adapterFor(fakeHost({}))
      .read(pathRef('/etc/passwd.md'))
      .catch((e) => e);
    expect(isUserFacing(error)).toBe(true);
    expect(error.message).toBe('Nivra can only open files you chose. Use Open (Ctrl+O) to open “passwd.md”.');
  });

  test('read without a native path asks to open again', async () => {
    const ref: FileRef = { id: 'drop:1:1', name: 'd.md', native: null, writable: false };
    await expect(adapterFor(fakeHost({})).read(ref)).rejects.toThrow('“d.md” can’t be reloaded. Open it again instead.');
  });

  test('fileVersion answers the time, size and identity, or null without a path or on failure', async () => {
    const adapter = adapterFor(fakeHost({ '/a.md': docA }));
    expect(await adapter.fileVersion(pathRef('/a.md'))).toEqual({ modified: 1000, size: 4, identity: '2049:5' });
    expect(await adapter.fileVersion(pathRef('/gone.md'))).toBeNull();
    expect(await adapter.fileVersion({ ...pathRef('/a.md'), native: null })).toBeNull();
  });
});

describe('the launch list', () => {
  test('reads the launch files through the framed answer and hands the batch over after a paint', async () => {
    const bridge = fakeHost({ '/docs/a.md': docA, '/docs/b.json': docB, '/docs/app.log': docA });
    const adapter = adapterFor(bridge, { launchList: ['/docs/a.md', '/docs/pic.png', '/docs/b.json', '/docs/app.log'] });
    expect(timing.reportLaunchPathCount).toHaveBeenCalledWith(4);
    expect(timing.launchPathsArrived).toHaveBeenCalledTimes(1);
    expect(timing.mark).toHaveBeenCalledWith('paths-received');
    const onOpen = vi.fn();
    adapter.listenForExternalOpens({ onOpen, onDragActive: vi.fn() });
    expect(onOpen).not.toHaveBeenCalled();
    paint();
    const batch: OpenBatch = await onOpen.mock.calls[0][0];
    expect(batch.skipped).toEqual(['pic.png']);
    expect(batch.files.map((file) => [file.ref.id, new TextDecoder().decode(file.bytes), file.version?.modified])).toEqual([
      ['path:/docs/a.md', '# A\n', 1000],
      ['path:/docs/b.json', '{"b":1}', 2000],
      ['path:/docs/app.log', '# A\n', 1000],
    ]);
    expect(bridge.commands()).not.toContain('launch_files');
    expect(bridge.commands().filter((command) => command === 'read_launch_file')).toHaveLength(3);
    expect(timing.mark).toHaveBeenLastCalledWith('file-read');
  });

  test('the launch batch is handed over once, and not to a listener that already left', async () => {
    const adapter = adapterFor(fakeHost({ '/a.md': docA }), { launchList: ['/a.md'] });
    const gone = vi.fn();
    adapter.listenForExternalOpens({ onOpen: gone, onDragActive: vi.fn() })();
    const first = vi.fn();
    const second = vi.fn();
    adapter.listenForExternalOpens({ onOpen: first, onDragActive: vi.fn() });
    adapter.listenForExternalOpens({ onOpen: second, onDragActive: vi.fn() });
    paint();
    expect(gone).not.toHaveBeenCalled();
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).not.toHaveBeenCalled();
  });

  test('an empty launch list settles the count at 0 and brings no batch', () => {
    const bridge = fakeHost({});
    const onOpen = vi.fn();
    adapterFor(bridge, { launchList: [] }).listenForExternalOpens({ onOpen, onDragActive: vi.fn() });
    paint();
    expect(timing.reportLaunchPathCount).toHaveBeenCalledWith(0);
    expect(timing.launchPathsArrived).not.toHaveBeenCalled();
    expect(onOpen).not.toHaveBeenCalled();
    expect(bridge.commands()).toEqual([]);
  });

  test('a failed launch read lands in failed with the file’s name', async () => {
    const bridge = fakeHost({}).on('read_launch_file', () => {
      throw 'TooLarge|/big.md is 120 MB, larger than the 100 MB limit';
    });
    const onOpen = vi.fn();
    adapterFor(bridge, { launchList: ['/big.md'] }).listenForExternalOpens({ onOpen, onDragActive: vi.fn() });
    paint();
    const batch: OpenBatch = await onOpen.mock.calls[0][0];
    expect(batch.files).toEqual([]);
    expect(batch.failed[0].name).toBe('big.md');
    expect(batch.failed[0].error.message).toBe('“big.md” is too large to open (the limit is 100 MB).');
  });

  test('a truncated launch answer is an ordinary failure', async () => {
    const bridge = fakeHost({}).on('read_launch_file', () => new Uint8Array([10, 0, 0, 0, 1]).buffer);
    const onOpen = vi.fn();
    adapterFor(bridge, { launchList: ['/a.md'] }).listenForExternalOpens({ onOpen, onDragActive: vi.fn() });
    paint();
    const batch: OpenBatch = await onOpen.mock.calls[0][0];
    expect(isUserFacing(batch.failed[0].error)).toBe(false);
  });

  test('without a launch list the host is asked for its launch files', async () => {
    const bridge = fakeHost({ '/a.md': docA }).on('launch_files', () => ['/a.md']);
    const onOpen = vi.fn();
    adapterFor(bridge).listenForExternalOpens({ onOpen, onDragActive: vi.fn() });
    await settle();
    expect(timing.reportLaunchPathCount).toHaveBeenCalledWith(1);
    expect(timing.launchPathsArrived).toHaveBeenCalledTimes(1);
    const batch: OpenBatch = await onOpen.mock.calls[0][0];
    expect(batch.files[0].ref.native).toBe('/a.md');
    expect(bridge.commands()).toEqual(['launch_files', 'stat_file', 'read_file']);
  });

  test('a failing launch_files reports no launch paths', async () => {
    const bridge = fakeHost({}).on('launch_files', () => {
      throw 'Other|broken';
    });
    adapterFor(bridge).listenForExternalOpens({ onOpen: vi.fn(), onDragActive: vi.fn() });
    await settle();
    expect(timing.reportLaunchPathCount).toHaveBeenCalledWith(0);
  });

  test('a listener gone before launch_files answers reports 0 and opens nothing', async () => {
    const bridge = fakeHost({ '/a.md': docA }).on('launch_files', () => ['/a.md']);
    const onOpen = vi.fn();
    adapterFor(bridge).listenForExternalOpens({ onOpen, onDragActive: vi.fn() })();
    await settle();
    expect(timing.reportLaunchPathCount).toHaveBeenCalledWith(0);
    expect(onOpen).not.toHaveBeenCalled();
  });
});

describe('external opens and drags', () => {
  test.each(['nivra://open-files', 'nivra://files-dropped'])('%s opens the supported paths', async (event) => {
    const bridge = fakeHost({ '/a.md': docA, '/var/app.log': docA });
    const onOpen = vi.fn();
    adapterFor(bridge).listenForExternalOpens({ onOpen, onDragActive: vi.fn() });
    await settle();
    bridge.emit(event, ['/a.md', '/notes.pdf', '/var/app.log', 42]);
    const batch: OpenBatch = await onOpen.mock.calls[0][0];
    expect(batch.files.map((file) => file.ref.name)).toEqual(['a.md', 'app.log']);
    expect(batch.skipped).toEqual(['notes.pdf']);
    expect(timing.mark).toHaveBeenCalledWith('paths-received');
    bridge.emit(event, []);
    bridge.emit(event, 'not a list');
    expect(onOpen).toHaveBeenCalledTimes(1);
  });

  test('drag events drive the drag flag', () => {
    const bridge = fakeHost({});
    const onDragActive = vi.fn();
    adapterFor(bridge).listenForExternalOpens({ onOpen: vi.fn(), onDragActive });
    bridge.emit('nivra://drag-enter', { paths: ['/a.md'] });
    bridge.emit('nivra://drag-enter', { paths: [] });
    bridge.emit('nivra://drag-enter', null);
    bridge.emit('nivra://drag-leave');
    bridge.emit('nivra://drag-drop', { paths: ['/a.md'] });
    expect(onDragActive.mock.calls.map((call) => call[0])).toEqual([true, false, false, false, false]);
  });

  test('unsubscribing removes every subscription', async () => {
    const bridge = fakeHost({ '/a.md': docA });
    const onOpen = vi.fn();
    const onDragActive = vi.fn();
    const stop = adapterFor(bridge).listenForExternalOpens({ onOpen, onDragActive });
    stop();
    for (const event of ['nivra://open-files', 'nivra://files-dropped', 'nivra://drag-enter', 'nivra://drag-leave', 'nivra://drag-drop']) {
      expect(bridge.listenerCount(event)).toBe(0);
    }
    bridge.emit('nivra://open-files', ['/a.md']);
    expect(onOpen).not.toHaveBeenCalled();
  });
});

describe('the Open dialog', () => {
  test('asks with the registry’s filters and reads every chosen file', async () => {
    const bridge = fakeHost({ '/a.md': docA, '/b.json': docB }).on('pick_files', () => ['/a.md', '/b.json', '/gone.md', 7]);
    const batch = await adapterFor(bridge).open();
    expect(bridge.calls[0].args).toEqual({
      title: 'Open files',
      near: null,
      filters: [
        {
          name: 'All supported files',
          extensions: [
            'md',
            'markdown',
            'mdown',
            'mkd',
            'mkdn',
            'mdx',
            'txt',
            'json',
            'xml',
            'xsd',
            'xsl',
            'xslt',
            'config',
            'csproj',
            'plist',
            'gpx',
            'kml',
            'rss',
            'atom',
            'log',
          ],
        },
        { name: 'Markdown files', extensions: ['md', 'markdown', 'mdown', 'mkd', 'mkdn', 'mdx', 'txt'] },
        { name: 'JSON files', extensions: ['json'] },
        { name: 'XML files', extensions: ['xml', 'xsd', 'xsl', 'xslt', 'config', 'csproj', 'plist', 'gpx', 'kml', 'rss', 'atom'] },
        { name: 'Log files', extensions: ['log'] },
        { name: 'All files', extensions: ['*'] },
      ],
    });
    expect(batch.files.map((file) => file.ref.name)).toEqual(['a.md', 'b.json']);
    expect(batch.failed.map((failure) => [failure.name, failure.error.message])).toEqual([
      ['gone.md', 'Nivra can only open files you chose. Use Open (Ctrl+O) to open “gone.md”.'],
    ]);
  });

  test('starts in the folder of the document it is opened from', async () => {
    const bridge = fakeHost({}).on('pick_files', () => []);
    const adapter = adapterFor(bridge);
    await adapter.open({ id: 'path:/docs/notes.md', name: 'notes.md', native: '/docs/notes.md', writable: true });
    await adapter.open({ id: 'drop:1:1', name: 'dropped.md', native: null, writable: false });
    expect(bridge.calls.map((call) => (call.args as { near: unknown }).near)).toEqual(['/docs/notes.md', null]);
  });

  test('a cancelled dialog answers the shared empty batch', async () => {
    const bridge = fakeHost({}).on('pick_files', () => []);
    expect(await adapterFor(bridge).open()).toBe(EMPTY_BATCH);
    expect(Object.isFrozen(EMPTY_BATCH.files)).toBe(true);
  });

  test('a chosen file of any extension is read', async () => {
    const bridge = fakeHost({ '/notes.bin': docA }).on('pick_files', () => ['/notes.bin']);
    expect((await adapterFor(bridge).open()).files).toHaveLength(1);
  });
});

describe('page drops', () => {
  test('read supported files with drop refs and skip the rest', async () => {
    // jsdom's File cannot read itself, so the drop carries stand-ins with the same surface.
    const dropped = (text: string, name: string, lastModified = 0) =>
      ({ name, lastModified, size: utf8(text).length, arrayBuffer: async () => utf8(text).buffer }) as unknown as File;
    const files = [dropped('# x', 'x.md', 5), dropped('?', 'y.png'), dropped('{}', 'z.json', 6), dropped('up', 'app.log', 7)];
    const batch = await adapterFor(fakeHost({})).openFromDrop(files);
    expect(batch.skipped).toEqual(['y.png']);
    expect(batch.files.map((file) => [file.ref, file.version])).toEqual([
      [
        { id: 'drop:1700000000000:1', name: 'x.md', native: null, writable: false },
        { modified: 5, size: 3, identity: null },
      ],
      [
        { id: 'drop:1700000000000:2', name: 'z.json', native: null, writable: false },
        { modified: 6, size: 2, identity: null },
      ],
      [
        { id: 'drop:1700000000000:3', name: 'app.log', native: null, writable: false },
        { modified: 7, size: 2, identity: null },
      ],
    ]);
    expect(new TextDecoder().decode(batch.files[0].bytes)).toBe('# x');
  });
});

describe('saving', () => {
  test('writes the bytes with the path hex-encoded in the header', async () => {
    const bridge = fakeHost({ '/docs/ä b.md': docA });
    const ref = pathRef('/docs/ä b.md');
    const bytes = utf8('new');
    const result = await adapterFor(bridge).save(ref, bytes);
    expect(bridge.calls[0]).toEqual({ command: 'write_file', args: bytes, headers: { 'x-nivra-path': '2f646f63732fc3a420622e6d64' } });
    expect(result).toEqual({ ref, version: { modified: 9000, size: 3, identity: '2049:12' }, downloaded: false });
  });

  test('a host error becomes the save message', async () => {
    const bridge = fakeHost({}).on('write_file', () => {
      throw 'PermissionDenied|/r.md: the file is read-only';
    });
    await expect(adapterFor(bridge).save(pathRef('/r.md'), utf8(''))).rejects.toThrow(
      '“r.md” can’t be saved: it is read-only or you don’t have permission to change it.',
    );
  });

  test('an unknown kind reaches the caller as the host’s text after the bar', async () => {
    const bridge = fakeHost({}).on('write_file', () => {
      throw 'AlreadyExists|/r.md: File exists (os error 17)';
    });
    const error = await adapterFor(bridge)
      .save(pathRef('/r.md'), utf8(''))
      .catch((e) => e);
    expect(isUserFacing(error)).toBe(false);
    expect(error.message).toBe('/r.md: File exists (os error 17)');
  });

  test('a dropped file goes through Save as; cancelling gives “Save cancelled.”', async () => {
    const bridge = fakeHost({}).on('pick_save', () => null);
    const ref: FileRef = { id: 'drop:1:1', name: 'feed.rss', native: null, writable: false };
    await expect(adapterFor(bridge).save(ref, utf8('x'))).rejects.toThrow('Save cancelled.');
    expect(bridge.calls[0].args).toEqual({
      title: 'Save as',
      suggested: 'feed.rss',
      near: null,
      filters: [{ name: 'XML files', extensions: ['xml', 'xsd', 'xsl', 'xslt', 'config', 'csproj', 'plist', 'gpx', 'kml', 'rss', 'atom'] }],
      purpose: 'save',
    });
  });

  test('Save as writes to the chosen path and answers a fresh ref', async () => {
    const files: Record<string, HostFile> = { '/new/data.json': { bytes: utf8(''), modified: 1 } };
    const bridge = fakeHost(files).on('pick_save', () => '/new/data.json');
    const result = await adapterFor(bridge).saveAs('data.json', utf8('{}'), pathRef('/old/data.json'));
    expect((bridge.calls[0].args as { near: string; filters: unknown }).near).toBe('/old/data.json');
    expect((bridge.calls[0].args as { filters: unknown }).filters).toEqual([{ name: 'JSON files', extensions: ['json'] }]);
    expect(result).toEqual({ ref: pathRef('/new/data.json'), version: { modified: 9000, size: 2, identity: '2049:14' }, downloaded: false });
  });

  test.each([
    ['page.HTML', 'text/html', [{ name: 'Web page', extensions: ['html'] }]],
    ['notes.pdf', 'application/pdf', [{ name: 'Exported file', extensions: ['pdf'] }]],
    ['README', 'text/html', []],
  ])('exporting %s asks with the right filters', async (name, type, filters) => {
    const bridge = fakeHost({}).on('pick_save', () => null);
    expect(await adapterFor(bridge).exportFile(name, utf8(''), type)).toBeNull();
    expect(bridge.calls[0].args).toEqual({ title: 'Export', suggested: name, near: null, filters, purpose: 'export', keep: [] });
  });

  test('an export names the open documents the host must not let it replace', async () => {
    const bridge = fakeHost({ '/out/page.html': docA }).on('pick_save', () => '/out/page.html');
    const dropped: FileRef = { id: 'drop:1:1', name: 'x.md', native: null, writable: false };
    await adapterFor(bridge).exportFile('page.html', utf8('<p>'), 'text/html', [pathRef('/docs/a.md'), dropped]);
    expect((bridge.calls[0].args as { keep: unknown }).keep).toEqual(['/docs/a.md']);
  });

  test('a choice the host refuses as an open document is reported and nothing is written', async () => {
    const bridge = fakeHost({}).on('pick_save', () => {
      throw 'NotAllowed|/docs/link.html is the open document /docs/a.md';
    });
    const failure = await adapterFor(bridge)
      .exportFile('a.html', utf8('<p>'), 'text/html', [pathRef('/docs/a.md')])
      .catch((error: unknown) => error);
    expect(isUserFacing(failure) && failure.message).toBe('That file is a document open in Nivra, and the export would replace it. Export again under another name.');
    expect(bridge.commands()).toEqual(['pick_save']);
  });

  test('an export to a chosen place is written and answers the file written', async () => {
    const bridge = fakeHost({ '/out/page.html': docA }).on('pick_save', () => '/out/page.html');
    expect(await adapterFor(bridge).exportFile('page.html', utf8('<p>'), 'text/html')).toEqual(pathRef('/out/page.html'));
    expect(bridge.commands()).toEqual(['pick_save', 'write_file']);
  });

  test('an exported page opens in the browser through the host', async () => {
    const bridge = fakeHost({}).on('open_exported', () => null);
    await adapterFor(bridge).openExported(pathRef('/out/page.html'));
    expect(bridge.calls).toEqual([{ command: 'open_exported', args: { path: '/out/page.html' }, headers: undefined }]);
  });
});

describe('the recent list', () => {
  test('adding, listing and opening', async () => {
    const adapter = adapterFor(fakeHost({ '/docs/a.md': docA }));
    await adapter.addRecent(pathRef('/docs/a.md'));
    await adapter.addRecent({ id: 'drop:1:1', name: 'x.md', native: null, writable: false });
    expect(await adapter.listRecent()).toEqual([{ id: 'path:/docs/a.md', name: 'a.md', location: '/docs', openedAt: 1_700_000_000_000 }]);
    expect((await adapter.openRecent('path:/docs/a.md')).ref.native).toBe('/docs/a.md');
  });

  test('an entry that is gone answers its own message', async () => {
    await expect(adapterFor(fakeHost({})).openRecent('path:/nope.md')).rejects.toThrow('That file is no longer in your recent list.');
  });

  test('a file deleted since is removed and named', async () => {
    const bridge = fakeHost({}).on('stat_file', () => {
      throw 'NotFound|/docs/old.md: No such file or directory (os error 2)';
    });
    storage.setItem(RECENT_KEY, JSON.stringify([{ id: 'path:/docs/old.md', name: 'Old notes.md', path: '/docs/old.md', openedAt: 1 }]));
    const adapter = adapterFor(bridge);
    const error = await adapter.openRecent('path:/docs/old.md').catch((e) => e);
    expect(isUserFacing(error)).toBe(true);
    expect(error.message).toBe('“Old notes.md” was moved or deleted, so it was removed from your recent files.');
    expect(await adapter.listRecent()).toEqual([]);
  });

  test('other failures pass through and keep the entry', async () => {
    storage.setItem(RECENT_KEY, JSON.stringify([{ id: 'path:/a.md', name: 'a.md', path: '/a.md', openedAt: 1 }]));
    const adapter = adapterFor(fakeHost({}));
    await expect(adapter.openRecent('path:/a.md')).rejects.toThrow('Nivra can only open files you chose.');
    expect(await adapter.listRecent()).toHaveLength(1);
    await adapter.removeRecent('path:/a.md');
    expect(await adapter.listRecent()).toEqual([]);
  });
});

describe('images beside a document', () => {
  test('decode the source, cache by source text, failures included, and release', async () => {
    const bridge = fakeHost({}).on('read_asset', (args) => {
      const { relative } = args as { relative: string };
      if (relative === 'missing.png') throw 'NotFound|/docs/missing.png: No such file';
      return new Uint8Array([137, 80]).buffer;
    });
    const adapter = adapterFor(bridge);
    const doc = pathRef('/docs/a.md');
    const url = await adapter.resolveAsset(doc, 'img/a%20b.png?v=2#x');
    expect(url).toBe('blob:nivra/1');
    expect(bridge.calls[0].args).toEqual({ docPath: '/docs/a.md', relative: 'img/a b.png' });
    expect((urls.create.mock.calls[0][0] as Blob).type).toBe('image/png');
    expect(await adapter.resolveAsset(doc, 'img/a%20b.png?v=2#x')).toBe(url);
    expect(await adapter.resolveAsset(doc, 'missing.png')).toBeNull();
    expect(await adapter.resolveAsset(doc, 'missing.png')).toBeNull();
    expect(bridge.commands()).toEqual(['read_asset', 'read_asset']);
    adapter.releaseAssets(doc);
    await settle();
    expect(urls.revoke).toHaveBeenCalledWith('blob:nivra/1');
    adapter.releaseAssets(null);
    adapter.releaseAssets(pathRef('/unknown.md'));
    await adapter.resolveAsset(doc, 'img/a%20b.png?v=2#x');
    expect(bridge.commands()).toHaveLength(3);
  });

  test('a document without a path has no images', async () => {
    const adapter = adapterFor(fakeHost({}));
    const dropped: FileRef = { id: 'drop:1:1', name: 'a.md', native: null, writable: false };
    expect(await adapter.resolveAsset(dropped, 'a.png')).toBeNull();
    expect(adapter.hasAssetAccess(dropped)).toBe(false);
    expect(adapter.hasAssetAccess(pathRef('/a.md'))).toBe(true);
    expect(await adapter.requestAssetAccess()).toBeNull();
  });
});

describe('linked files', () => {
  test('resolve the decoded link, then open the answer', async () => {
    const bridge = fakeHost({ '/docs/other file.md': docA }).on('resolve_linked', () => '/docs/other file.md');
    const opened = await adapterFor(bridge).openLinked(pathRef('/docs/a.md'), 'other%20file.md#part');
    expect(bridge.calls[0].args).toEqual({ docPath: '/docs/a.md', relative: 'other file.md' });
    expect(opened?.ref.native).toBe('/docs/other file.md');
  });

  test('a refused link is named by its decoded text', async () => {
    const bridge = fakeHost({}).on('resolve_linked', () => {
      throw 'Unsupported|/docs/x.pdf is not a Markdown file';
    });
    await expect(adapterFor(bridge).openLinked(pathRef('/docs/a.md'), 'x%2Epdf')).rejects.toThrow('“x.pdf” isn’t a Markdown file.');
  });

  test('a document without a path links nowhere', async () => {
    expect(await adapterFor(fakeHost({})).openLinked({ ...pathRef('/a.md'), native: null }, 'b.md')).toBeNull();
  });
});

describe('shell services', () => {
  test('openExternal asks the opener and words its failure', async () => {
    const bridge = fakeHost({}).on('open_url', (args) => {
      if ((args as { url: string }).url.startsWith('file:')) throw 'Other|refused';
      return null;
    });
    const adapter = adapterFor(bridge);
    expect(await adapter.openExternal('https://example.org/')).toBe(true);
    await expect(adapter.openExternal('file:///etc')).rejects.toThrow('That link couldn’t be opened in your browser.');
  });

  test('setWindowTitle sets the page title and ignores a failing window', async () => {
    const bridge = fakeHost({}).on('window_set_title', () => {
      throw 'Other|no window';
    });
    adapterFor(bridge).setWindowTitle('• a.md – Nivra');
    await settle();
    expect(title).toBe('• a.md – Nivra');
    expect(bridge.calls[0].args).toEqual({ title: '• a.md – Nivra' });
  });

  test('revealInFolder needs a file', async () => {
    const bridge = fakeHost({}).on('reveal_path', () => null);
    const adapter = adapterFor(bridge);
    await expect(adapter.revealInFolder({ ...pathRef('/a.md'), native: null })).rejects.toThrow('This document isn’t saved to a file yet.');
    await adapter.revealInFolder(pathRef('/docs/a.md'));
    expect(bridge.calls).toEqual([{ command: 'reveal_path', args: { path: '/docs/a.md' }, headers: undefined }]);
  });

  test('namePrintFile tells the host the file a print to PDF proposes, and the marks it is given', async () => {
    const bridge = fakeHost({}).on('window_print_file', () => null);
    const marks = [{ text: 'Intro', level: 1, id: 'h-intro' }];
    await adapterFor(bridge).namePrintFile('features.pdf', '/docs', marks);
    expect(bridge.calls).toEqual([{ command: 'window_print_file', args: { fileName: 'features.pdf', folder: '/docs', marks }, headers: undefined }]);
  });

  test('process start and start-up steps fall back quietly', async () => {
    const bridge = fakeHost({})
      .on('process_start_ms', () => 1234.5)
      .on('startup_steps', () => [['main', 0.5], ['window', null], 'junk', [3, 4]]);
    const adapter = adapterFor(bridge);
    expect(await adapter.processStartMs()).toBe(1234.5);
    expect(await adapter.startupSteps()).toEqual([
      ['main', 0.5],
      ['window', null],
    ]);
    const failing = adapterFor(fakeHost({}));
    expect(await failing.processStartMs()).toBeNull();
    expect(await failing.startupSteps()).toEqual([]);
  });

  test('filePath and draftFileOf give the native path', () => {
    const adapter = adapterFor(fakeHost({}));
    expect(adapter.filePath(pathRef('/a.md'))).toBe('/a.md');
    expect(adapter.draftFileOf(pathRef('/a.md'))).toBe('/a.md');
    expect(adapter.draftFileOf({ ...pathRef('/a.md'), native: null })).toBeUndefined();
    expect(adapter.draftFileOf(null)).toBeUndefined();
  });

  test('sameFile compares ids', async () => {
    const adapter = adapterFor(fakeHost({}));
    expect(await adapter.sameFile(pathRef('/a.md'), pathRef('/a.md'))).toBe(true);
    expect(await adapter.sameFile(pathRef('/a.md'), pathRef('/b.md'))).toBe(false);
  });
});

describe('the close guard', () => {
  test('turns on with the first handler and off with the last', () => {
    const bridge = fakeHost({});
    const adapter = adapterFor(bridge);
    const stopA = adapter.onCloseRequested(async () => true);
    const stopB = adapter.onCloseRequested(async () => true);
    expect(bridge.listenerCount('nivra://close-requested')).toBe(1);
    stopA();
    stopA();
    expect(bridge.calls.filter((call) => call.command === 'window_close_guard').map((call) => call.args)).toEqual([{ active: true }]);
    stopB();
    expect(bridge.calls.filter((call) => call.command === 'window_close_guard').map((call) => call.args)).toEqual([{ active: true }, { active: false }]);
    expect(bridge.listenerCount('nivra://close-requested')).toBe(0);
  });

  test.each([
    ['allows', async () => true, true],
    ['refuses', async () => false, false],
    [
      'throws',
      async () => {
        throw new Error('broken');
      },
      true,
    ],
  ])('a handler that %s', async (_name, handler, closes) => {
    const bridge = fakeHost({});
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    adapterFor(bridge).onCloseRequested(handler);
    bridge.emit('nivra://close-requested');
    await settle();
    expect(bridge.commands().includes('window_close')).toBe(closes);
    errors.mockRestore();
  });

  test('a refusing handler stops the others from being asked', async () => {
    const bridge = fakeHost({});
    const adapter = adapterFor(bridge);
    const later = vi.fn(async () => true);
    adapter.onCloseRequested(async () => false);
    adapter.onCloseRequested(later);
    bridge.emit('nivra://close-requested');
    await settle();
    expect(later).not.toHaveBeenCalled();
    expect(bridge.commands()).not.toContain('window_close');
  });
});

describe('drafts', () => {
  const draft: DraftRecord = { name: 'a.md', text: 'x', eol: 'crlf', bom: true, file: '/a.md', baseModified: 5, savedAt: 6 };

  test('an empty set clears the store; any other set is written as UTF-8 JSON', async () => {
    const bridge = fakeHost({})
      .on('drafts_clear', () => null)
      .on('drafts_write', () => null);
    const adapter = adapterFor(bridge);
    await adapter.saveDrafts([]);
    await adapter.saveDrafts([draft, { ...draft, name: 'ü.md', file: undefined }]);
    expect(bridge.commands()).toEqual(['drafts_clear', 'drafts_write']);
    expect(new TextDecoder().decode(bridge.calls[1].args as Uint8Array)).toBe(
      '[{"name":"a.md","text":"x","eol":"crlf","bom":true,"file":"/a.md","baseModified":5,"savedAt":6},' +
        '{"name":"ü.md","text":"x","eol":"crlf","bom":true,"baseModified":5,"savedAt":6}]',
    );
  });

  test('a failed write reaches the caller', async () => {
    const bridge = fakeHost({}).on('drafts_write', () => {
      throw 'TooLarge|recovery data is too large';
    });
    await expect(adapterFor(bridge).saveDrafts([draft])).rejects.toThrow('recovery data is too large');
  });

  test('loading validates the stored set', async () => {
    const stored = [
      draft,
      { name: 'b'.repeat(600), text: 'y', eol: 'mac', bom: 'yes', baseModified: 'x', savedAt: Infinity },
      { name: '', text: '' },
      { name: 'no text' },
      null,
      ...Array.from({ length: 247 }, (_, i) => ({ name: `n${i}.md`, text: '' })),
    ];
    const bridge = fakeHost({}).on('drafts_read', () => JSON.stringify(stored));
    const drafts = await adapterFor(bridge).loadDrafts();
    expect(drafts[0]).toEqual(draft);
    expect(drafts[1]).toEqual({ name: 'b'.repeat(500), text: 'y', eol: 'lf', bom: false, baseModified: null, savedAt: 0 });
    expect(drafts[2].name).toBe('Untitled.md');
    expect(drafts).toHaveLength(3 + 195);
  });

  test.each([
    ['an empty store', () => ''],
    ['not JSON', () => '[{'],
    ['not an array', () => '{"name":"a"}'],
    [
      'a failing host',
      () => {
        throw 'Other|no app data folder: gone';
      },
    ],
  ])('%s gives no drafts', async (_name, answer) => {
    expect(await adapterFor(fakeHost({}).on('drafts_read', answer)).loadDrafts()).toEqual([]);
  });

  test('openDraftFile opens a path or answers null', async () => {
    const adapter = adapterFor(fakeHost({ '/a.md': docA }));
    expect((await adapter.openDraftFile('/a.md'))?.ref.native).toBe('/a.md');
    expect(await adapter.openDraftFile('/gone.md')).toBeNull();
    expect(await adapter.openDraftFile('')).toBeNull();
    expect(await adapter.openDraftFile(42)).toBeNull();
  });
});

test('context menu items reach their handler; anything else the event carries is ignored', () => {
  const bridge = fakeHost({});
  const handler = vi.fn();
  const stop = adapterFor(bridge).onMenuAction(handler);
  for (const payload of [{ action: 'copy-link-address' }, { action: 'reload' }, null, 'open-link', { action: 'open-link' }]) {
    bridge.emit('nivra://menu-action', payload);
  }
  stop();
  bridge.emit('nivra://menu-action', { action: 'copy-image-address' });
  expect(handler.mock.calls).toEqual([['copy-link-address'], ['open-link']]);
  expect(bridge.listenerCount('nivra://menu-action')).toBe(0);
});

test('the pointer’s back and forward buttons reach their handler; anything else the event carries is ignored', () => {
  const bridge = fakeHost({});
  const handler = vi.fn();
  const stop = adapterFor(bridge).onBackForward(handler);
  for (const payload of [{ direction: 'back' }, { direction: 'up' }, null, 'forward', { direction: 'forward' }]) {
    bridge.emit('nivra://back-forward', payload);
  }
  stop();
  bridge.emit('nivra://back-forward', { direction: 'back' });
  expect(handler.mock.calls).toEqual([['back'], ['forward']]);
  expect(bridge.listenerCount('nivra://back-forward')).toBe(0);
});
