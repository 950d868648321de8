// Placeholder until the codec is written.
#include "engine/dbf/Dbf.h"
