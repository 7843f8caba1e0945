#pragma once

class ScreenCatalog;

// Adds the screens of agenda/ to the catalogue.
void addAgendaScreens(ScreenCatalog &catalog);
