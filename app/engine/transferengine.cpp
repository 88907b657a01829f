#include "transferengine.h"

#include "unavailableengine.h"
