#pragma once

class ScreenCatalog;

// Adds the screens of estimates/ to the catalogue.
void addEstimateScreens(ScreenCatalog &catalog);
