#pragma once

// Kept where tests written outside the project include it from.
#include "ui/Messages.h"
