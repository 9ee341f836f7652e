// The render benchmark's yardstick: markdown-it with the engine's options, the footnote plugin
// and a minimal task-list rule, bundled on its own so that it shares no compiled code with the engine.
import markdownIt from 'markdown-it';
import footnote from 'markdown-it-footnote';
import { install as installFootnoteTail } from '../ui/render/rules/footnote_tail';

const options = { html: true, linkify: true, typographer: false, breaks: false };
const marker = /^\[([ xX])\][ \t]/;

// Replaces the marker of an item whose first paragraph opens with one by a checkbox, and
// marks the item and its list, as task-list plugins commonly do.
function taskLists(state) {
  const tokens = state.tokens;
  const lists = [];
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.type === 'bullet_list_open' || token.type === 'ordered_list_open') lists.push(token);
    else if (token.type === 'bullet_list_close' || token.type === 'ordered_list_close') lists.pop();
    else if (token.type === 'list_item_open' && tokens[i + 1].type === 'paragraph_open' && tokens[i + 2].type === 'inline') {
      const first = tokens[i + 2].children[0];
      const match = first?.type === 'text' ? marker.exec(first.content) : null;
      if (!match) continue;
      first.content = first.content.slice(match[0].length);
      const checkbox = new state.Token('html_inline', '', 0);
      checkbox.content = `<input type="checkbox" class="task-list-item-checkbox" disabled${match[1] === ' ' ? '' : ' checked'}> `;
      tokens[i + 2].children.unshift(checkbox);
      token.attrJoin('class', 'task-list-item');
      const list = lists[lists.length - 1];
      if (list && list.attrGet('class') === null) list.attrSet('class', 'contains-task-list');
    }
  }
}

/** markdown-it with the engine's options and nothing else. */
export function plainConverter() {
  return markdownIt(options);
}

/**
 * markdown-it with markdown-it-footnote and a task-list rule. The footnote tail is the engine's
 * linear one: the stock tail copies the token list once per footnote, which on a text with
 * thousands of them would be most of the time.
 */
export function pluginConverter() {
  const md = markdownIt(options).use(footnote);
  installFootnoteTail(md);
  md.core.ruler.push('task_lists', taskLists);
  return md;
}

/** markdown-it with the stock footnote plugin, for showing how its tail scales. */
export function stockFootnoteConverter() {
  return markdownIt(options).use(footnote);
}
