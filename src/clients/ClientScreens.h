#pragma once

class ScreenCatalog;

// Adds the screens of clients/ to the catalogue.
void addClientScreens(ScreenCatalog &catalog);
