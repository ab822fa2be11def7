/*
 * Declares the handlers for the dialog keywords of the script language. The item, title and button
 * statements build up a dialog held by the task; statementDialog takes it from there and runs it,
 * so they must come first. Statements parse their own arguments from the task, whereas the
 * functions receive an argument list and a result to fill.
 */
#pragma once
// Script dialogs: the statements that build and run one (sclDialogStatements.cpp), and those
// that read and change its list and menu lines while its subroutine runs
// (sclDialogLineStatements.cpp).
// Each is bound to its keyword in scriptlib/sclKeywordBindings.cpp; statements answer the next
// interpreter state.
#include <cstdint>

// References are all that the declarations below need, so the full definitions are not included.
class sclArgumentList;
class sclTask;
class sclValue;

int32_t statementNumEdit(sclTask& task);
int32_t statementIntEdit(sclTask& task);
int32_t statementStrEdit(sclTask& task);
int32_t statementStrEdit0(sclTask& task);
int32_t statementPwdEdit(sclTask& task);
int32_t statementPwdEdit0(sclTask& task);
int32_t statementList(sclTask& task);
int32_t statementList0(sclTask& task);
int32_t statementListW(sclTask& task);
int32_t statementListW0(sclTask& task);
int32_t statementSortedList(sclTask& task);
int32_t statementSortedList0(sclTask& task);
int32_t statementSortedListW(sclTask& task);
int32_t statementSortedListW0(sclTask& task);
int32_t statementMenu(sclTask& task);
int32_t statementMenu0(sclTask& task);
int32_t statementRadioGroup(sclTask& task);
int32_t statementRadioGroup0(sclTask& task);
// This one and the two after it extend the last item added, so they must directly follow a fitting
// item statement.
int32_t statementRadioButton(sclTask& task);
int32_t statementListItem(sclTask& task);
int32_t statementMenuItem(sclTask& task);
int32_t statementCheckBox(sclTask& task);
int32_t statementDlgText(sclTask& task);
int32_t statementDlgLine(sclTask& task);
int32_t statementDlgTitle(sclTask& task);
int32_t statementButton(sclTask& task);
int32_t statementButton0(sclTask& task);
int32_t statementCancelButton(sclTask& task);
// Valid only while a dialog's subroutine is running; elsewhere it raises an error.
int32_t statementDlgError(sclTask& task);
// Uses up the dialog: item statements that run afterwards start a new one.
int32_t statementDialog(sclTask& task);

int32_t statementAddListItem(sclTask& task);
int32_t statementAddMenuItem(sclTask& task);
int32_t statementSetListItem(sclTask& task);
int32_t statementSetMenuItem(sclTask& task);
int32_t statementDeleteListItem(sclTask& task);
int32_t statementDeleteMenuItem(sclTask& task);
int32_t statementClearListItems(sclTask& task);
int32_t statementClearMenuItems(sclTask& task);
// Functions return nothing; position is a place in the source for errors that belong to no single
// argument.
void functionCountListItems(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionCountMenuItems(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMaxListItem(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMaxMenuItem(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionListItem(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMenuItem(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionListItemExists(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
void functionMenuItemExists(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position);
