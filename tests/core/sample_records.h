#pragma once
// A queued change of a report text for the tests of the local files that hold one.

#include <string>

#include "core/records.h"

namespace core_test {

inline core::PendingSaveRecord SamplePendingSave(std::int32_t student, std::string text,
                                                 std::int32_t status = 0, std::int32_t subject = 78) {
  core::PendingSaveRecord e;
  e.id = 501;
  e.user = 7;
  e.report = 12;
  e.student = student;
  e.subject = subject;
  e.state = 2;
  e.assessment = 3;
  e.assesstext = "Good";
  e.words = 4;
  e.text = std::move(text);
  e.grade = "B";
  e.original = "abc";
  e.ograde = "";
  e.scaler = 1;
  e.oscaler = 0;
  e.checksum = 891568578;
  e.date = 1724773680;
  e.status = status;
  e.updated = "2024-08-27 15:48:00";
  e.document = 99;  // not kept in the stack
  e.retry = 1;      // not kept in the stack
  return e;
}

}  // namespace core_test
