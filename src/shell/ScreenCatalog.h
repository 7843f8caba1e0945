#pragma once

// Each folder of screens adds its own to the registry.
void registerShellScreens();
void registerClientScreens();
void registerPatientScreens();
void registerInvoicingScreens();
void registerRecordScreens();
void registerReportScreens();
void registerCertificateScreens();
void registerEstimateScreens();
void registerAgendaScreens();
