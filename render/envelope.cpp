// envelopePoint is inline in the header, for the envelope layers call it per sample; compiling the
// header on its own here checks that it includes all it needs.
#include "render/envelope.h"
