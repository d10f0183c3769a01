#pragma once
// Imports never interrupt a prompting session, a recording or voice follow: the gate the
// import flows of the library ask before they open anything.
#include "library/documents/ImportedTextFlow.h"

class ProviderContainer;

// A recording that is preparing, ready, recording, paused or saving; the prompter's busy flag;
// an on-screen prompting session; or listening speech recognition.
bool isSessionBusy(ProviderContainer &container);

// The context of one import in this app: the editor opener installed in the container, the
// real timers and clock, and isSessionBusy.
ImportedTextFlow newImportedTextFlow(ProviderContainer &container);
