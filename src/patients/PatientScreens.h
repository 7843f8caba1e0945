#pragma once

class ScreenCatalog;

// Adds the screens of patients/ to the catalogue.
void addPatientScreens(ScreenCatalog &catalog);
