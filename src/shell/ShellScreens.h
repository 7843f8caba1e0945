#pragma once

class ScreenCatalog;

// Adds the screens of shell/ to the catalogue.
void addShellScreens(ScreenCatalog &catalog);
