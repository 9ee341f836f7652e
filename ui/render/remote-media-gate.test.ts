import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { gateRemoteMedia, type RemoteMediaAccess } from './remote-media-gate';

const blocked: RemoteMediaAccess = { remoteImages: false, remoteAllowed: new Set(), documentKey: 'doc-1' };

function article(html: string): HTMLElement {
  const element = document.createElement('article');
  element.innerHTML = html;
  return element;
}

const mixed =
  '<p><img data-remote-src="https://a.example/one.png" alt="First"> <img data-remote-src="//b.example:8080/two.png" alt=""></p>' +
  '<video data-remote-poster="https://c.example/poster.jpg">' +
  '<source data-remote-src="https://c.example/v.webm"><source data-remote-src="https://c.example/v.mp4"></video>';

describe('gateRemoteMedia', () => {
  let load: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    load = vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => {});
  });
  afterEach(() => load.mockRestore());

  it('withholds two images and a video with two sources: five items, three placeholders', () => {
    const root = article(mixed);
    expect(gateRemoteMedia(root, blocked)).toBe(5);
    const placeholders = [...root.querySelectorAll('.remote-placeholder')];
    expect(placeholders.map((p) => [p.className, p.textContent, p.getAttribute('title')])).toEqual([
      ['img-placeholder remote-placeholder', 'Image from the internet: First', 'https://a.example/one.png'],
      ['img-placeholder remote-placeholder', 'Image from the internet: b.example:8080', '//b.example:8080/two.png'],
      ['img-placeholder remote-placeholder', 'Video from the internet: c.example', 'https://c.example/poster.jpg'],
    ]);
    expect(root.querySelectorAll('img[hidden], video[hidden]')).toHaveLength(3);
    expect(root.querySelectorAll('source[hidden]')).toHaveLength(0);
  });

  it('adds no second placeholder when run again', () => {
    const root = article(mixed);
    gateRemoteMedia(root, blocked);
    expect(gateRemoteMedia(root, blocked)).toBe(5);
    expect(root.querySelectorAll('.remote-placeholder')).toHaveLength(3);
  });

  it.each([
    ['the setting', { ...blocked, remoteImages: true }],
    ['this document', { ...blocked, remoteAllowed: new Set(['doc-1']) }],
  ])('restores everything when allowed by %s', (_name, access) => {
    const root = article(mixed);
    gateRemoteMedia(root, blocked);
    expect(gateRemoteMedia(root, access)).toBe(0);
    expect(root.querySelectorAll('.remote-placeholder, [hidden], [data-remote-src], [data-remote-poster]')).toHaveLength(0);
    expect([...root.querySelectorAll('img, source')].map((e) => e.getAttribute('src'))).toEqual([
      'https://a.example/one.png',
      '//b.example:8080/two.png',
      'https://c.example/v.webm',
      'https://c.example/v.mp4',
    ]);
    expect(root.querySelector('video')?.getAttribute('poster')).toBe('https://c.example/poster.jpg');
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('does not unblock another document', () => {
    expect(gateRemoteMedia(article(mixed), { ...blocked, remoteAllowed: new Set(['doc-2']) })).toBe(5);
  });

  it.each([
    ['<audio data-remote-src="https://a.example/s.mp3"></audio>', 'Audio from the internet: a.example'],
    ['<img data-remote-src="http://[bad" alt="">', 'Image from the internet: http://[bad'],
  ])('labels %s', (html, text) => {
    const root = article(html);
    gateRemoteMedia(root, blocked);
    expect(root.querySelector('.remote-placeholder')?.textContent).toBe(text);
  });

  it('counts but does not cover items hidden by the author', () => {
    const root = article('<img hidden data-remote-src="https://a.example/x.png"><track data-remote-src="https://a.example/t.vtt">');
    expect(gateRemoteMedia(root, blocked)).toBe(2);
    expect(root.querySelector('.remote-placeholder')).toBeNull();
  });
});
