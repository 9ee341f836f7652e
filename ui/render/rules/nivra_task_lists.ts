import type { StateCore, Token } from 'markdown-it';
import type { RenderEnv } from '../render-result';
import { convertTaskItem } from '../task-item';

/** Turns task markers into checkboxes, marks their items and innermost lists, and counts them. */
export function nivra_task_lists(state: StateCore): void {
  const tasks = (state.env as RenderEnv).nivra.stats.tasks;
  const tokens = state.tokens;
  const openLists: Token[] = [];
  const taskLists = new Set<Token>();
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    switch (token.type) {
      case 'bullet_list_open':
      case 'ordered_list_open':
        openLists.push(token);
        break;
      case 'bullet_list_close':
      case 'ordered_list_close':
        openLists.pop();
        break;
      case 'list_item_open': {
        const ticked = convertTaskItem(state, i);
        if (ticked === null) break;
        token.attrJoin('class', 'task-list-item');
        const list = openLists[openLists.length - 1];
        if (list && !taskLists.has(list)) {
          taskLists.add(list);
          list.attrJoin('class', 'contains-task-list');
        }
        tasks.total += 1;
        if (ticked) tasks.done += 1;
        break;
      }
    }
  }
}
