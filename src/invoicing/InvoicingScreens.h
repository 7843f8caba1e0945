#pragma once

class ScreenCatalog;

// Adds the screens of invoicing/ to the catalogue.
void addInvoicingScreens(ScreenCatalog &catalog);
