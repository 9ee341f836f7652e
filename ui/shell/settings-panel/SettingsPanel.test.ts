import { fireEvent, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, describe, expect, test } from 'vitest';
import { SETTINGS_KEY } from '../../settings/settings-record';
import { SettingsStore } from '../../settings/settings.svelte';
import { Overlays } from '../overlays.svelte';
import SettingsPanel from './SettingsPanel.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

function memoryStorage(stored?: object) {
  const items = new Map<string, string>(stored ? [[SETTINGS_KEY, JSON.stringify(stored)]] : []);
  return {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    stored: () => JSON.parse(items.get(SETTINGS_KEY) ?? '{}'),
  };
}

async function mount(stored?: object) {
  const storage = memoryStorage(stored);
  const settings = new SettingsStore(storage, null);
  const overlays = new Overlays();
  overlays.show('settings');
  const toggle = document.createElement('button');
  toggle.setAttribute('aria-controls', 'settings-panel');
  document.body.append(toggle);
  const view = render(SettingsPanel, { props: { settings, overlays } });
  await tick();
  const byName = (name: string) => view.getByRole('button', { name }) as HTMLButtonElement;
  const radio = (name: string) => view.getByRole('radio', { name }) as HTMLButtonElement;
  return { settings, overlays, storage, toggle, view, byName, radio };
}

describe('choice groups', () => {
  test.each([
    ['Auto', 'ArrowLeft', 'theme', 'sepia', 'Sepia'],
    ['Auto', 'ArrowDown', 'theme', 'light', 'Light'],
    ['Airy', 'ArrowRight', 'spacing', 'compact', 'Compact'],
    ['Sans-serif', 'ArrowUp', 'font', 'serif', 'Serif'],
  ] as const)('%s then %s writes %s = %s and focuses it', async (from, key, field, value, label) => {
    const { settings, storage, radio } = await mount({ spacing: 'airy' });
    radio(from).focus();
    await fireEvent.keyDown(radio(from), { key });
    await tick();
    expect(settings.value[field]).toBe(value);
    expect(storage.stored()[field]).toBe(value);
    expect(document.activeElement).toBe(radio(label));
    expect(radio(label).getAttribute('aria-checked')).toBe('true');
    expect(radio(label).tabIndex).toBe(0);
    expect(radio(from).tabIndex).toBe(-1);
  });

  test('other keys change nothing', async () => {
    const { settings, radio } = await mount();
    await fireEvent.keyDown(radio('Auto'), { key: 'Enter' });
    expect(settings.value.theme).toBe('system');
  });

  test('a click selects the option, and opening focuses the current theme', async () => {
    const { settings, radio } = await mount({ theme: 'dark' });
    expect(document.activeElement).toBe(radio('Dark'));
    await fireEvent.click(radio('Serif'));
    expect(settings.value.font).toBe('serif');
  });
});

describe('text size', () => {
  test('at 26 plus is disabled; minus makes it 25 and enables plus again', async () => {
    const { settings, byName, view } = await mount({ fontSize: 26 });
    expect(byName('Larger text').disabled).toBe(true);
    await fireEvent.click(byName('Smaller text'));
    expect(settings.value.fontSize).toBe(25);
    expect(byName('Larger text').disabled).toBe(false);
    expect(view.getByText('25px')).toBeTruthy();
  });

  test('at 13 minus is disabled; plus makes it 14', async () => {
    const { settings, byName } = await mount({ fontSize: 13 });
    expect(byName('Smaller text').disabled).toBe(true);
    await fireEvent.click(byName('Larger text'));
    expect(settings.value.fontSize).toBe(14);
  });
});

describe('line width', () => {
  test.each([
    [80, 80],
    [73, 74],
    [51, 52],
    [110, 110],
  ])('the slider at %s writes %s', async (position, written) => {
    const { settings, storage, view } = await mount();
    const slider = view.getByLabelText('Line width') as HTMLInputElement;
    expect([slider.min, slider.max, slider.step]).toEqual(['50', '110', '2']);
    Object.defineProperty(slider, 'valueAsNumber', { value: position, configurable: true });
    await fireEvent.input(slider);
    expect(settings.value.lineWidth).toBe(written);
    expect(storage.stored().lineWidth).toBe(written);
    expect(slider.getAttribute('aria-valuetext')).toBe(`${written} characters`);
  });
});

describe('switches', () => {
  test.each([
    ['Treat bold lines as headings', 'boldAsHeadings', true],
    ['Draw Mermaid diagrams', 'renderDiagrams', false],
    ['Render math formulas', 'renderMath', false],
    ['Load images from the internet automatically', 'remoteImages', true],
    ['Reload changed files automatically', 'autoReload', false],
    ['Wrap long lines in the editor', 'editorWrap', false],
    ['Show line numbers in the editor', 'editorLineNumbers', true],
    ['Check spelling', 'checkSpelling', false],
    ['Reopen documents from last time', 'reopenDocuments', false],
    ['Vim keys in the editor', 'vimKeys', true],
  ] as const)('%s writes %s', async (label, field, value) => {
    const { settings, storage, view } = await mount();
    const control = view.getByRole('switch', { name: new RegExp(label) }) as HTMLInputElement;
    await fireEvent.click(control);
    expect(settings.value[field]).toBe(value);
    expect(storage.stored()[field]).toBe(value);
  });
});

test('reset restores the defaults but keeps a hidden outline hidden', async () => {
  const { settings, byName } = await mount({ theme: 'dark', fontSize: 22, outlineVisible: false, outlineWidth: 300 });
  await fireEvent.click(byName('Reset to defaults'));
  expect(settings.value).toMatchObject({ theme: 'system', fontSize: 17, outlineVisible: false, outlineWidth: 300 });
});

describe('closing', () => {
  test.each([
    ['Escape', (view: Awaited<ReturnType<typeof mount>>) => fireEvent.keyDown(view.radio('Auto'), { key: 'Escape' })],
    ['the close button', (view: Awaited<ReturnType<typeof mount>>) => fireEvent.click(view.byName('Close settings'))],
  ])('%s closes the panel and focuses the toggle button', async (_how, act) => {
    const mounted = await mount();
    let passedOn = false;
    window.addEventListener('keydown', () => (passedOn = true), { once: true });
    await act(mounted);
    expect(mounted.overlays.isOpen('settings')).toBe(false);
    expect(document.activeElement).toBe(mounted.toggle);
    expect(passedOn).toBe(false);
  });

  test('a press outside closes it without moving focus; a press on the toggle or inside does not', async () => {
    const { overlays, toggle, radio } = await mount();
    await fireEvent.pointerDown(toggle);
    await fireEvent.pointerDown(radio('Light'));
    expect(overlays.isOpen('settings')).toBe(true);
    const outside = document.createElement('div');
    document.body.append(outside);
    await fireEvent.pointerDown(outside);
    expect(overlays.isOpen('settings')).toBe(false);
    expect(document.activeElement).toBe(radio('Auto'));
  });
});
