// The run and isUsable are inline in the header, for the layers call them per point; compiling the
// header on its own here checks that it includes all it needs.
#include "render/derived_run.h"
