// Temporary: replaced by the engine proper.
#include "engine/boundary.h"
SIMINPUT_EXPORT bool IniciaMT() { return true; }
