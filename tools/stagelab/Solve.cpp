#include "tools/stagelab/Solve.h"
