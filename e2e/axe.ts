// Runs the axe-core accessibility engine inside the program's page.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { WebDriverSession } from './webdriver';

const axeSource = readFileSync(createRequire(__filename).resolve('axe-core/axe.min.js'), 'utf8');

/** The WCAG 2.2 levels A and AA, with the rules added by 2.1 and 2.2. */
export const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];

/** One rule broken in the page: the rule, how bad, and where (each node's selector and what axe saw). */
export interface Violation {
  rule: string;
  impact: string;
  nodes: string[];
}

/**
 * Checks the page as it is now against the WCAG rules and the `extra` ones, and gives the
 * serious and critical violations; `skipped` rules are not run. The engine is put into the
 * page the first time, and again after a reload.
 */
export async function seriousViolations(session: WebDriverSession, rules: { extra: readonly string[]; skipped: readonly string[] }): Promise<Violation[]> {
  await session.execute(`if (!window.axe) { ${axeSource}\n }`);
  return session.run<Violation[]>(
    `
    const [tags, extra, skipped] = args;
    // Colours are read as drawn: an overlay still fading in would blend into what is under it.
    // Animations of what was just drawn start with the next frames.
    for (let frame = 0; frame < 3; frame++) await new Promise((resolve) => requestAnimationFrame(resolve));
    const settling = () => document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.getTiming().iterations !== Infinity);
    for (const deadline = performance.now() + 20000; settling().length > 0 && performance.now() < deadline; ) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    const results = await window.axe.run(document, {
      runOnly: { type: 'tag', values: tags },
      rules: Object.fromEntries([...extra.map((rule) => [rule, { enabled: true }]), ...skipped.map((rule) => [rule, { enabled: false }])]),
      resultTypes: ['violations'],
    });
    return results.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .map((violation) => ({
        rule: violation.id,
        impact: violation.impact,
        nodes: violation.nodes.map((node) => node.target.join(' ') + ': ' + (node.failureSummary ?? '').replace(/\\s+/g, ' ')),
      }));
    `,
    WCAG_TAGS,
    [...rules.extra],
    [...rules.skipped],
  );
}
