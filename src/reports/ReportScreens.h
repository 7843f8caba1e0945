#pragma once

class ScreenCatalog;

// Adds the screens of reports/ to the catalogue.
void addReportScreens(ScreenCatalog &catalog);
