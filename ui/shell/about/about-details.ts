import type { TimingSnapshot } from '../../platform/launch-timing';

/** The launch timing's steps in the order they happen; the report lists them in this order. */
export const MARK_STEPS = [
  'html',
  'app-code',
  'ready',
  'ready-painted',
  'paths-received',
  'file-read',
  'engine-loaded',
  'tab-opened',
  'rendered',
  'on-screen',
  'painted',
] as const;

const MARK_PREFIX = 'nivra:';

/** A timing mark as the page's timeline holds it: its full name and its page time. */
export interface TimingMark {
  name: string;
  startTime: number;
}

export function formatTime(ms: number | null): string {
  if (ms === null) return 'not measured';
  return ms >= 1000 ? `${(ms / 1000).toFixed(2)} s` : `${ms} ms`;
}

function firstMark(marks: readonly TimingMark[], step: string): TimingMark | undefined {
  return marks.find((mark) => mark.name === MARK_PREFIX + step);
}

/**
 * Only the marks of the launch itself count: up to the launched file's paint, or, when no
 * file came, up to the first painted frame. Later marks belong to files opened afterwards.
 */
function cutOff(marks: readonly TimingMark[]): number {
  const painted = firstMark(marks, 'painted');
  if (painted) return painted.startTime;
  if (firstMark(marks, 'paths-received')) return Infinity;
  return firstMark(marks, 'ready-painted')?.startTime ?? Infinity;
}

/** The host's start-up steps, the page's start and the UI's own marks, as "name ms" entries. */
export function launchSteps(
  hostSteps: readonly (readonly [string, number | null])[],
  snapshot: Pick<TimingSnapshot, 'fromLaunch'>,
  launchOffset: number,
  marks: readonly TimingMark[],
): string[] {
  const offset = snapshot.fromLaunch ? launchOffset : 0;
  const host = hostSteps.flatMap(([name, ms]) => (ms === null ? [] : [`${name} ${Math.round(ms)}`]));
  const limit = cutOff(marks);
  const ui = MARK_STEPS.flatMap((step) => {
    const mark = marks.find((entry) => entry.name === MARK_PREFIX + step && entry.startTime <= limit);
    return mark ? [`${step} ${Math.round(mark.startTime + offset)}`] : [];
  });
  return [...host, `page-start ${Math.round(offset)}`, ...ui];
}

export interface DetailsInput {
  version: string;
  edition: string;
  snapshot: TimingSnapshot;
  lastRender: number | null;
  steps: readonly string[];
  userAgent: string;
}

/** The six lines "Copy details" puts on the clipboard. */
export function detailsText(input: DetailsInput): string {
  const { snapshot } = input;
  return [
    `Nivra ${input.version} (${input.edition})`,
    `Ready: ${formatTime(snapshot.ready)} ${snapshot.fromLaunch ? 'from launch' : 'from page load'}`,
    `First document: ${formatTime(snapshot.firstDocument)}`,
    `Last Markdown render: ${input.lastRender === null ? 'none yet' : `${input.lastRender} ms`}`,
    `Launch steps (ms): ${input.steps.join(', ')}`,
    `System: ${input.userAgent}`,
  ].join('\n');
}

/** How many lines of the notices make one part, laid out on its own. */
export const NOTICE_PART_LINES = 200;

/** The notices cut into parts of `NOTICE_PART_LINES` lines, which joined give the text back. */
export function noticeParts(text: string): string[] {
  const lines = text.split(/(?<=\n)/);
  const parts: string[] = [];
  for (let start = 0; start < lines.length; start += NOTICE_PART_LINES) parts.push(lines.slice(start, start + NOTICE_PART_LINES).join(''));
  return parts;
}
