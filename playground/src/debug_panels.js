// The debugger's panels, drawn from the plain data of a stop: the call
// stack, the variables by scope, the registers and flags, and the memory
// view. Each render* function replaces what its container shows; none
// keeps state of its own. A variable that opens is a disclosure button
// (aria-expanded) over the list of its children. A value changed since the last stop carries the
// class 'changed' and a visible mark, so that it stands out without colour.
//
// renderCallStack(list, frames, selected, onSelect): frames [{ name, line }],
// the innermost first; a click on one calls onSelect(index).
// renderScopes(container, scopes, tree): scopes { parameters, locals,
// globals }, each [{ name, type, value, ref, changed }] (ref > 0: it opens,
// and its children are asked for); tree { expanded: Set of paths,
// children(ref) -> Promise of variables, toggled(path, open) }. A variable's
// path is its scope and the names down to it, so that what was open stays
// open at the next stop, where the refs are new.
// renderRegisters(container, registers, flags, changed): registers as
// { NAME: value } (or [{ name, value }]), flags as { set: [names] } (or as
// registers are), changed the names changed. changedFlags(before, now): the
// flags whose state differs between two stops' flags.
// The memory view is memory_view.js.
export const SCOPES = [['parameters', 'Parameters'], ['locals', 'Locals'], ['globals', 'Globals']];

export function make(tag, className, text) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

// The mark beside a changed value, read out as "changed".
export function changedMark() {
  const mark = make('span', 'changed-mark', '✱');
  mark.title = 'Changed since the last stop';
  mark.setAttribute('aria-label', 'changed');
  return mark;
}

export function renderCallStack(list, frames, selected, onSelect) {
  list.replaceChildren(...frames.map((frame, index) => {
    const item = make('li');
    const button = make('button', index === selected ? 'frame selected' : 'frame');
    button.type = 'button';
    button.setAttribute('aria-current', String(index === selected));
    button.append(make('span', 'frame-name', frame.name), make('span', 'frame-line', frame.line ? `line ${frame.line}` : 'no line'));
    button.addEventListener('click', () => onSelect(index));
    item.append(button);
    return item;
  }));
}

function variableLabel(variable) {
  const label = make('span', 'variable-label');
  label.append(make('span', 'variable-name', variable.name));
  if (variable.type) label.append(make('span', 'variable-type', `: ${variable.type}`));
  label.append(make('span', 'variable-equals', ' = '));
  if (variable.changed) label.append(changedMark());
  label.append(make('span', 'variable-value', variable.value));
  return label;
}

// One variable, and its children when it is open.
function variableItem(variable, path, tree) {
  const item = make('li', variable.changed ? 'variable changed' : 'variable');
  if (!(variable.ref > 0)) {
    item.append(make('span', 'twisty-space'), variableLabel(variable));
    return item;
  }
  const button = make('button', 'twisty');
  button.type = 'button';
  button.append(make('span', 'twisty-arrow'), variableLabel(variable));
  const children = make('ul', 'children');
  item.append(button, children);
  const show = async (open) => {
    button.setAttribute('aria-expanded', String(open));
    if (!open) {
      children.replaceChildren();
      return;
    }
    children.replaceChildren(make('li', 'loading', '…'));
    const variables = await tree.children(variable.ref).catch((error) => [{ name: '', value: String(error.message ?? error) }]);
    children.replaceChildren(...variables.map((child) => variableItem(child, `${path}/${child.name}`, tree)));
  };
  button.addEventListener('click', () => {
    const open = button.getAttribute('aria-expanded') !== 'true';
    tree.toggled(path, open);
    show(open);
  });
  show(tree.expanded.has(path));
  return item;
}

export function renderScopes(container, scopes, tree) {
  container.replaceChildren(...SCOPES.filter(([key]) => scopes[key]?.length).map(([key, title]) => {
    const section = make('section', 'scope');
    section.dataset.scope = key;
    const list = make('ul', 'variables');
    list.setAttribute('aria-label', title);
    list.append(...scopes[key].map((variable) => variableItem(variable, `${key}/${variable.name}`, tree)));
    section.append(make('h4', '', title), list);
    return section;
  }));
  if (!container.children.length) container.append(make('p', 'empty', 'No variables here.'));
}

// The registers in the order of the machine's manuals; any other after them.
const REGISTER_ORDER = ['AX', 'BX', 'CX', 'DX', 'SI', 'DI', 'BP', 'SP', 'CS', 'DS', 'ES', 'SS', 'IP'];

function namedValues(values) {
  if (!values) return [];
  if (Array.isArray(values)) return values.map(({ name, value }) => [name, value]);
  const rank = (name) => (REGISTER_ORDER.includes(name) ? REGISTER_ORDER.indexOf(name) : REGISTER_ORDER.length);
  return Object.entries(values).sort(([a], [b]) => rank(a) - rank(b));
}

// What the debugger's bar says when a session ends, by the run's answer.
export function endText(answer) {
  if (answer.stopped) return 'Ended by Stop';
  if (answer.error) return 'The engine failed';
  if (answer.compiled && answer.compiled.status !== 0) return 'Not compiled: see the console';
  if (answer.assembled && !answer.assembled.ok) return 'Not assembled: see the Output pane';
  if (answer.result?.kind === 'limit') return 'Stopped at the instruction limit';
  if (answer.result?.kind === 'exited') return `The program ended, exit status ${answer.result.status}`;
  if (answer.result?.kind === 'stopped') {
    return answer.result.instructions === 0 ? 'Not run: see the Output pane' : 'Ended by a program fault: see the Output pane';
  }
  return 'The program ended';
}

// What the debugger's bar says of a stop.
export function stopText({ reason, description, line }) {
  const where = line ? `line ${line}` : 'an address without a source line';
  if (reason === 'exception') return `Program fault at ${where}`;
  const why = { breakpoint: 'at a breakpoint', step: 'after a step', pause: 'by Pause', entry: 'before the first instruction' }[reason];
  return why ? `Paused ${why}, ${where}` : description || `Paused at ${where}`;
}

export const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');

function registerText(value, digits) {
  if (typeof value === 'number') return hex(value, digits);
  if (typeof value === 'boolean') return value ? '1' : '0';
  return String(value);
}

function registerCell(name, text, changed) {
  const cell = make('span', changed ? 'register changed' : 'register');
  cell.append(make('span', 'register-name', name));
  if (changed) cell.append(changedMark());
  cell.append(make('span', 'register-value', text));
  return cell;
}

const FLAG_NAMES = ['OF', 'DF', 'IF', 'TF', 'SF', 'ZF', 'AF', 'PF', 'CF'];

function flagValues(flags) {
  if (!Array.isArray(flags?.set)) return namedValues(flags);
  return FLAG_NAMES.map((name) => [name, flags.set.includes(name) ? 1 : 0]);
}

export function changedFlags(before, now) {
  if (!before || !now) return [];
  const was = new Map(flagValues(before));
  return flagValues(now).filter(([name, value]) => was.has(name) && Number(was.get(name)) !== Number(value)).map(([name]) => name);
}

export function renderRegisters(container, registers, flags, changed = []) {
  const isChanged = new Set(changed);
  const row = (className, cells) => {
    const line = make('div', className);
    line.append(...cells);
    return line;
  };
  container.replaceChildren(
    row('registers', namedValues(registers).map(([name, value]) => registerCell(name, registerText(value, 4), isChanged.has(name)))),
    row('flags', flagValues(flags).map(([name, value]) => registerCell(name, registerText(value, 1), isChanged.has(name)))));
}
