#pragma once

class ScreenCatalog;

// Adds the screens of records/ to the catalogue.
void addRecordScreens(ScreenCatalog &catalog);
