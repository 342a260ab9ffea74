// A control of the design system reaching up into a screen.
#include "views/shell/MainView.h"
