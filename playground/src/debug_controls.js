// The debugger's run controls: which apply in which state of a session,
// their keyboard shortcuts, and the key of an event.
//
// A session's state is 'idle' (none, or it ended), 'running' or 'stopped'. CONTROLS lists each
// control: the id of its button, the worker command it sends (none for
// Debug, which starts a session; Stop also ends a plain run), its shortcut as the key event names it
// and as shown in its title, and the states it applies in.
// controlFor(event) gives the control whose shortcut the event is, or null.
export const CONTROLS = [
  { id: 'debug', label: 'Debug', key: 'F5', shown: 'F5', states: ['idle'] },
  { id: 'continue', label: 'Continue', command: 'continue', key: 'F5', shown: 'F5', states: ['stopped'] },
  { id: 'step-over', label: 'Step over', command: 'next', key: 'F10', shown: 'F10', states: ['stopped'] },
  { id: 'step-into', label: 'Step into', command: 'stepIn', key: 'F11', shown: 'F11', states: ['stopped'] },
  { id: 'step-out', label: 'Step out', command: 'stepOut', key: 'Shift+F11', shown: 'Shift+F11', states: ['stopped'] },
  { id: 'pause', label: 'Pause', command: 'pause', key: 'F6', shown: 'F6', states: ['running'] },
  { id: 'stop', label: 'Stop', command: 'stop', key: 'Shift+F5', shown: 'Shift+F5', states: ['running', 'stopped'] },
];

export function applies(control, state) {
  return control.states.includes(state);
}

// The control of a key event in the given state: F5 is Debug while no
// session runs and Continue at a stop.
export function controlFor(event, state) {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  const key = `${event.shiftKey ? 'Shift+' : ''}${event.key}`;
  return CONTROLS.find((control) => control.key === key && applies(control, state)) ?? null;
}

export function titleOf(control) {
  return `${control.label} (${control.shown})`;
}
