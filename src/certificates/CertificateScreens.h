#pragma once

class ScreenCatalog;

// Adds the screens of certificates/ to the catalogue.
void addCertificateScreens(ScreenCatalog &catalog);
