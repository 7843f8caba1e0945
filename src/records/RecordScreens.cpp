#include "shell/ScreenCatalog.h"
#include "shell/Screens.h"

void registerRecordScreens()
{
}
