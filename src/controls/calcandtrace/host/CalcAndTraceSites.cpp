#include "CalcAndTraceSites.h"
