import { expect, test } from 'vitest';
import { Document } from '../model/document.svelte';
import { RenderTrigger } from './render-trigger';

test('typing waits; loads, task toggles, tab switches and setting changes render at once', () => {
  const trigger = new RenderTrigger();
  const a = Document.fromText('a.md', '- [ ] a');
  const b = Document.fromText('b.md', 'b');
  const steps: [string, () => boolean][] = [
    ['first request', () => trigger.request(a, false, true).immediate],
    ['typing', () => (a.setTextFromEditor('- [ ] ab'), trigger.request(a, false, true).immediate)],
    ['task toggle', () => (a.toggleTask(0), trigger.request(a, false, true).immediate)],
    ['tab switch', () => trigger.request(b, false, true).immediate],
    ['bold lines as headings', () => trigger.request(b, true, true).immediate],
    ['math off', () => trigger.request(b, true, false).immediate],
    ['more typing', () => (b.setTextFromEditor('bb'), trigger.request(b, true, false).immediate)],
    ['no document', () => trigger.request(null, true, false).immediate],
    ['still none', () => trigger.request(null, true, false).immediate],
  ];
  expect(steps.map(([name, step]) => [name, step()])).toEqual([
    ['first request', true],
    ['typing', false],
    ['task toggle', true],
    ['tab switch', true],
    ['bold lines as headings', true],
    ['math off', true],
    ['more typing', false],
    ['no document', true],
    ['still none', false],
  ]);
});

test('no document asks for the empty text', () => {
  expect(new RenderTrigger().request(null, false, true)).toEqual({
    doc: null,
    text: '',
    boldAsHeadings: false,
    math: true,
    immediate: true,
  });
});
