// SIGTERM and Ctrl+C end the program at once, whatever it is doing.
#pragma once

namespace skarvel {

// The program writes nothing and holds nothing that needs closing: the
// display server lets go of its windows when the connection ends. A busy
// program (a picture being decoded, a read stalled on a scratched disc)
// would not get to an event loop's quit. Status 0, as when the window is
// closed. A signal ignored by whoever started the program stays ignored.
void end_at_once_on_signals();

}  // namespace skarvel
