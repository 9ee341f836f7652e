import { fireEvent, render, waitFor } from '@testing-library/svelte';
import { afterEach, expect, test, vi } from 'vitest';
import AboutDialog from './AboutDialog.svelte';

afterEach(() => {
  document.body.innerHTML = '';
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function mount(fromLaunch = true) {
  const onError = vi.fn();
  const onClose = vi.fn();
  const timing = { timingSnapshot: () => ({ ready: 1234, firstDocument: null, fromLaunch }), launchOffset: 0 };
  const view = render(AboutDialog, {
    props: { timing, render: { lastDuration: null }, platform: { startupSteps: async () => [] }, onError, onClose },
  });
  return { view, onError, onClose };
}

test('shows the version, the edition and the figures', () => {
  const { view } = mount();
  expect(view.getByText(/^Version \d+\.\d+\.\d+ · Linux app$/)).toBeTruthy();
  expect(view.getByText('1.23 s')).toBeTruthy();
  expect(view.getByText('no file opened at launch')).toBeTruthy();
  expect(view.getByText('—')).toBeTruthy();
  expect(view.getByText('Measured from the moment Linux started Nivra.')).toBeTruthy();
});

test('states the licence', () => {
  expect(mount().view.getByText('Free software under the MIT licence · Copyright (c) 2026 the Nivra authors')).toBeTruthy();
});

test('counted from page load, the note says so', () => {
  expect(mount(false).view.getByText('Measured from the moment the browser started loading the page.')).toBeTruthy();
});

test('the licences are fetched on every showing, and a failure is cleared before the next try', async () => {
  const fetch = vi
    .fn()
    .mockResolvedValueOnce(new Response('missing', { status: 404 }))
    .mockResolvedValueOnce(new Response('pkg 1.0.0 MIT'))
    .mockResolvedValueOnce(new Response('pkg 1.0.0 MIT'));
  vi.stubGlobal('fetch', fetch);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  const { view } = mount();
  const button = () => view.getByRole('button', { name: /licences/ });
  await fireEvent.click(button());
  await waitFor(() => expect(view.getByRole('alert').textContent).toBe('The licence list could not be loaded.'));
  expect(button().textContent?.trim()).toBe('Third-party licences');

  await fireEvent.click(button());
  await waitFor(() => expect(view.getByRole('region', { name: 'Third-party licences' }).textContent).toBe('pkg 1.0.0 MIT'));
  expect(view.queryByRole('alert')).toBeNull();
  expect(button().textContent?.trim()).toBe('Hide licences');
  expect(button().getAttribute('aria-expanded')).toBe('true');

  await fireEvent.click(button());
  expect(view.queryByRole('region', { name: 'Third-party licences' })).toBeNull();
  await fireEvent.click(button());
  await waitFor(() => expect(fetch).toHaveBeenCalledTimes(3));
  expect(fetch).toHaveBeenCalledWith('./third-party-licenses.txt');
});

test('a refused clipboard is reported', async () => {
  vi.stubGlobal('navigator', { ...navigator, userAgent: 'Agent', clipboard: { writeText: () => Promise.reject(new Error('denied')) } });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  const { view, onError } = mount();
  await fireEvent.click(view.getByRole('button', { name: 'Copy details' }));
  await waitFor(() => expect(onError).toHaveBeenCalledWith('Couldn’t copy to the clipboard.'));
});

test('the clipboard gets the six lines, and the button says Copied', async () => {
  const writeText = vi.fn(async (_text: string) => undefined);
  vi.stubGlobal('navigator', { ...navigator, userAgent: 'Agent', clipboard: { writeText } });
  const { view } = mount();
  await fireEvent.click(view.getByRole('button', { name: 'Copy details' }));
  await waitFor(() => expect(view.getByRole('button', { name: 'Copied' })).toBeTruthy());
  const lines = writeText.mock.calls[0][0].split('\n');
  expect(lines).toHaveLength(6);
  expect(lines[1]).toBe('Ready: 1.23 s from launch');
  expect(lines[5]).toBe('System: Agent');
});

test.each([
  ['Escape', (view: ReturnType<typeof mount>['view']) => fireEvent.keyDown(view.getByRole('dialog'), { key: 'Escape' })],
  ['the Close button', (view: ReturnType<typeof mount>['view']) => fireEvent.click(view.getByRole('button', { name: 'Close' }))],
  ['a press on the backdrop', (view: ReturnType<typeof mount>['view']) => fireEvent.mouseDown(view.getByRole('dialog').parentElement!)],
])('%s closes the dialog', async (_how, act) => {
  const { view, onClose } = mount();
  await act(view);
  expect(onClose).toHaveBeenCalledTimes(1);
});

test('focus starts on Close, stays inside while open and goes back where it was when closed', async () => {
  const before = document.createElement('button');
  document.body.append(before);
  before.focus();
  const { view } = mount();
  await waitFor(() => expect(document.activeElement).toBe(view.getByRole('button', { name: 'Close' })));
  before.focus();
  expect(document.activeElement).toBe(view.getByRole('button', { name: 'Close' }));
  view.unmount();
  expect(document.activeElement).toBe(before);
});

test('a second click while the licences load does not take them back, and they show once', async () => {
  let answer: (response: Response) => void = () => {};
  const fetch = vi.fn(() => new Promise<Response>((resolve) => (answer = resolve)));
  vi.stubGlobal('fetch', fetch);
  const { view } = mount();
  const button = () => view.getByRole('button', { name: /licences/ });
  await fireEvent.click(button());
  await fireEvent.click(button());
  answer(new Response('pkg 1.0.0 MIT\n'));
  await waitFor(() => expect(view.getByRole('region', { name: 'Third-party licences' }).textContent).toBe('pkg 1.0.0 MIT\n'));
  expect(fetch).toHaveBeenCalledTimes(1);
  expect(button().textContent?.trim()).toBe('Hide licences');
});
