#pragma once

class ScreenCatalog;

// The drug catalogue's and the stock's screens.
void addDrugScreens(ScreenCatalog &catalog);
