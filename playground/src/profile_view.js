// The profile of a run in the page: the heat bars in the source's gutter
// (heat_gutter.js) and the profile pane, which lists the hottest functions
// and the hottest lines (a click on one puts the source cursor on its line)
// and says, in a live status that screen readers read out, the share of the
// line the cursor is on.
//
// new ProfileView(sourceView, goToLine): goToLine(line) moves the source
// cursor. show(profile, { soFar }) shows a run's profile (engine.runProfiled's:
// { instructions, lines, functions }; soFar: of a program stopped in the
// debugger); clear() takes it all away (a plain
// run, a changed source); pointed(line) tells it the source line the cursor
// is on; cursorLines(onLine) is the source view's extension that calls
// onLine(line) as the cursor moves (the mouse is left out: the status is
// read out, and the bars tell the mouse's line on hover).
import { EditorView } from '@codemirror/view';
import { heatText, shareText, showHeat } from './heat_gutter.js';

// How many of the hottest functions and lines the pane lists.
const LISTED = 10;
const element = (id) => document.getElementById(id);
const count = (n) => n.toLocaleString('en-US');

function cell(row, text, className = '') {
  const td = row.insertCell();
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

export function cursorLines(onLine) {
  return EditorView.updateListener.of((update) => {
    if (update.selectionSet) onLine(update.state.doc.lineAt(update.state.selection.main.head).number);
  });
}

export class ProfileView {
  constructor(sourceView, goToLine) {
    this.sourceView = sourceView;
    this.goToLine = goToLine;
    this.byLine = null;
  }

  show(profile, { soFar = false } = {}) {
    this.byLine = new Map(profile.lines.map((entry) => [entry.line, entry]));
    showHeat(this.sourceView, profile.lines);
    const outside = this.byLine.get(0)?.instructions ?? 0;
    element('profile-summary').textContent = `${count(profile.instructions)} instructions ran${soFar ? ' so far' : ''}` +
      (outside ? `, ${count(outside)} of them outside the source (the program's head).` : '.');
    this.fillFunctions(profile.functions.filter((f) => f.self > 0).slice(0, LISTED));
    this.fillLines(profile.lines.filter((entry) => entry.line > 0).slice(0, LISTED));
    element('profile-line').textContent = '';
    element('profile-pane').hidden = false;
  }

  clear() {
    if (this.byLine === null) return;
    this.byLine = null;
    showHeat(this.sourceView, []);
    element('profile-pane').hidden = true;
  }

  pointed(line) {
    if (this.byLine === null || line < 1) return;
    const entry = this.byLine.get(line);
    element('profile-line').textContent = entry ? `Line ${line}: ${heatText(entry)}` : `Line ${line}: no instructions ran`;
  }

  fillFunctions(functions) {
    const body = element('hot-functions').tBodies[0];
    body.replaceChildren();
    for (const f of functions) {
      const row = body.insertRow();
      row.insertCell().append(this.lineButton(f.name, f.line, `Go to ${f.name}, line ${f.line}`));
      cell(row, String(f.line), 'number');
      cell(row, count(f.self), 'number');
      cell(row, shareText(f.self_share), 'number');
      cell(row, shareText(f.with_callees_share), 'number');
    }
  }

  fillLines(lines) {
    const body = element('hot-lines').tBodies[0];
    body.replaceChildren();
    const doc = this.sourceView.state.doc;
    for (const entry of lines) {
      const row = body.insertRow();
      row.insertCell().append(this.lineButton(String(entry.line), entry.line, `Go to line ${entry.line}`));
      cell(row, count(entry.instructions), 'number');
      cell(row, shareText(entry.share), 'number');
      cell(row, entry.line <= doc.lines ? doc.line(entry.line).text.trim() : '', 'source-text');
    }
  }

  lineButton(text, line, label) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'profile-go';
    button.textContent = text;
    button.dataset.line = String(line);
    button.setAttribute('aria-label', label);
    button.addEventListener('click', () => this.goToLine(line));
    return button;
  }
}
