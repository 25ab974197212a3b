// The observer of the running compilation (compile_observer.h), or none.
// Every layer that reports an event tests it first, so that without an
// observer nothing is gathered.
#pragma once

#include "compile_observer.h"

extern CompileObserver* active_observer;
