// A control of the design system reaching up into the application model.
#include "model/AppModel.h"
