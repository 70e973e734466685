#pragma once
// The sample school's administrator signed in to the local report server,
// driving the GDPR export from the Backup menu and the GDPR import from the
// Advanced menu as the user does: the menu command, Yes to the question,
// the file typed into the requester, and the import window's log kept when
// the run leaves the window open.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "admin/program/admin_signed_in.h"
#include "core/ids.h"
#include "exchange/ids.h"
#include "kit/window_banner.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "server/server_globals.h"
#include "support/report_server.h"
#include "support/school.h"

namespace exchange_test {

class GdprAdminTest : public admin_test::AdminSignedInTest {
 protected:
  void TearDown() override {
    core::WindowBannerTable[exchange::ids::kGdprExportWindow] = {};
    core::WindowBannerTable[exchange::ids::kGdprImportWindow] = {};
    AdminSignedInTest::TearDown();
  }

  // Acts from inside the program's loops, as often as needed, until `act` says it is done.
  void Repeat(std::function<bool()> act) {
    plat::test::RunLater(20, [this, act] {
      if (!act()) Repeat(act);
    });
  }

  // Backup > GDPR export: the full download, then Save with the name typed.
  void Export(const std::filesystem::path& typed) {
    server::GdprBackupDate = 0;  // never exported: the full download is offered
    messages_.Answer(core::ids::kMessageYesButton);
    Repeat([typed] {
      if (!Shown(exchange::ids::kGdprExportWindow) || plat::IsGadgetDisabled(exchange::ids::kGdprExportSaveButton))
        return false;
      plat::test::AnswerNextSaveFile(typed.string());
      plat::test::ClickGadget(exchange::ids::kGdprExportSaveButton);
      return true;
    });
    ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kBackupMenu, mainwindow::ids::kMenuGdprExport,
                                           mainwindow::ids::kMainWindow));
    RunWaitingEvents();  // returns once the export window has closed
    plat::test::CancelRunLater();
  }

  // Advanced > GDPR import: Yes to the question, Load with the file chosen;
  // a run that ends with the window open leaves its log here and is closed.
  void Import(const std::filesystem::path& file) {
    importLog_.clear();
    messages_.Answer(core::ids::kMessageYesButton);
    int stage = 0;  // 0: before Load, 1: loaded, 2: running
    Repeat([this, file, stage]() mutable {
      const int window = exchange::ids::kGdprImportWindow;
      const bool loadEnabled = !plat::IsGadgetDisabled(exchange::ids::kGdprImportLoadButton);
      const bool idle = Shown(window) && !mainwindow_test::MessageShown() && loadEnabled;
      if (stage == 0 && idle) {
        plat::test::AnswerNextOpenFile(file.string());
        plat::test::ClickGadget(exchange::ids::kGdprImportLoadButton);
        stage = 1;
      } else if (stage == 1 && !loadEnabled) {
        stage = 2;
      } else if (stage == 1 && idle && plat::CountGadgetItems(exchange::ids::kGdprImportLog) > 0) {
        // Refused at Load: the window stays open with its log.
        importLog_ = plat::test::GadgetItems(exchange::ids::kGdprImportLog);
        plat::test::ClickGadget(exchange::ids::kGdprImportCancelButton);
        return true;
      } else if (stage == 2 && !Shown(window)) {
        return true;  // the run ended and closed the window
      } else if (stage == 2 && idle) {
        importLog_ = plat::test::GadgetItems(exchange::ids::kGdprImportLog);
        plat::test::ClickGadget(exchange::ids::kGdprImportCancelButton);
        return true;
      }
      return false;
    });
    ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kAdvancedMenu, mainwindow::ids::kMenuGdprImport,
                                           mainwindow::ids::kMainWindow));
    RunWaitingEvents();
    plat::test::CancelRunLater();
    messages_.Start();
  }

  // Every record of the school on the server, by list ("details": the school details).
  std::map<std::string, std::vector<reportserver::Json>> AllRecords() {
    std::map<std::string, std::vector<reportserver::Json>> all;
    for (const char* list :
         {"users", "forms", "profiles", "students", "subjects", "reports", "images", "documents", "paragraphs"})
      all[list] = server_.Records(list);
    server_.Mutate([&all](reportserver::School& school) { all["details"] = {school.details}; });
    return all;
  }

  // Takes a record off the server, as a teacher's deletion does.
  void DeleteOnServer(const char* list, long long id) {
    server_.Mutate([list, id](reportserver::School& school) {
      std::erase_if(school.List(list), [id](const reportserver::Json& r) {
        const reportserver::Json& v = r.at("id");
        return (v.is_string() ? std::stoll(v.get<std::string>()) : v.get<long long>()) == id;
      });
      school.BumpStamp(list);
    });
  }

  std::vector<std::string> importLog_;
};

}  // namespace exchange_test
