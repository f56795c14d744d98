#pragma once

#include "network/ui/TrelPrinterNet.h"

#include <QCoreApplication>

// The dialog's translated texts (context "TrelPrinterNet"), for its own sources.
struct TrelPrinterNet::Texts
{
    QString warning, confirm, ok, cancel;
    QString searching, listEmpty, deletePrinterQuestion;
    QString connectingWait, connectingTo, ipInvalid, connectFailed, typeMismatch, loginFailed,
        loginRefused, printerExists, printerAdded;
    QString scanning, noPrinter, connecting, loggingIn, listFailed, noSliceFile,
        deleteSliceQuestion, deleteFailed;
    QString connected, notConnected, listCut;

    void load()
    {
        auto tr
            = [](const char *text) { return QCoreApplication::translate("TrelPrinterNet", text); };
        warning = tr("Warning");
        confirm = tr("Confirm");
        ok = tr("OK");
        cancel = tr("Cancel");
        searching = tr("Searching...");
        listEmpty = tr("Printer list is empty");
        deletePrinterQuestion = tr("Are you sure you want to delete this printer ?");
        connectingWait = tr("Connecting. Please wait...");
        connectingTo = tr("Connecting %1...");
        ipInvalid = tr("The IP address is invalid.");
        connectFailed = tr(
            "Failed to connect the printer.\nPlease check IP Address or your printer's network.");
        typeMismatch = tr("The printer type is not match.\nPlease select other printer.");
        loginFailed
            = tr("Failed to login the selected printer.\nPlease check your printer and network.");
        loginRefused = tr("The printer did not accept the sign-in: the user name or password of "
                          "the printer account is wrong.\nCheck the printer account in the "
                          "settings and try again.");
        printerExists = tr("The printer has exist. \n sn:");
        printerAdded = tr("Printer added successfully.");
        scanning = tr("Scanning files. Please wait...");
        noPrinter = tr("No printer found.");
        connecting = tr("Connecting...");
        loggingIn = tr("logging in");
        listFailed = tr("Failed to get slice in your Printer.");
        noSliceFile = tr("No slice file Found.");
        deleteSliceQuestion = tr("Are you sure you want to delete this slice ?");
        deleteFailed = tr("Failed to delete slice file in the selected printer.\nPlease check your "
                          "printer and network.");
        connected = tr("Connected");
        notConnected = tr("not connected");
        listCut = tr("The printer's slice list is too long; only its beginning is shown.");
    }
};
