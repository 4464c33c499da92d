#ifndef QVO_CDDB_CDSYSTABLES_H_
#define QVO_CDDB_CDSYSTABLES_H_

// The tables that exist before the program runs (made by "qvoctl init" from install/schema),
// their well-known rows and columns. Table names follow the table prefix (kCdDBTablePrefix,
// "QUVO"): prefix + kCdSysTableView is "QUVOTM_VIEW".

// Dictionary and id tables.
inline constexpr char kCdSysTableTable[] = "TM_TABLE";           // one row per user table
inline constexpr char kCdSysTableColumn[] = "TM_COLUMN";         // one row per column
inline constexpr char kCdSysTableLastId[] = "TM_LASTID";         // last row id per table and column
inline constexpr char kCdSysTableLastIdSys[] = "TM_LASTID_SYS";  // last id per dictionary kind
inline constexpr char kCdSysTableView[] = "TM_VIEW";             // saved views of user tables
inline constexpr char kCdSysTableViewWhere[] = "TM_VIEWWHERE";   // the conditions of views
inline constexpr char kCdSysTableViewCol[] = "TM_VIEWCOLMN";     // the columns of views
inline constexpr char kCdSysTablePrivateViewCol[] = "TMPR_VIEWCOLMN";  // a user's own columns
// One row per user data table: TABLE_ID, ROW_COUNT (rows now) and CHANGE_COUNT (a stamp that
// every insert, update and delete moves on), kept by triggers on the data table.
inline constexpr char kCdSysTableRowCount[] = "TM_ROWCOUNT";
// PostgreSQL: the trigger function, shared by every data table, that keeps those rows.
inline constexpr char kCdSysRowCountFunction[] = "TM_ROWCOUNT_KEEP";
// Memberships: users in groups, customers in customer groups.
inline constexpr char kCdSysTableGroupUser[] = "TM_GROUP_USER";
inline constexpr char kCdSysTableGroupCustomer[] = "TM_GROUP_CUSTOMER";
// Access rights on user tables: entries by user, by group and for all users.
inline constexpr char kCdSysTableAccUserDb[] = "TM_ACCU_DB";
inline constexpr char kCdSysTableAccGroupDb[] = "TM_ACCG_DB";
inline constexpr char kCdSysTableAccAllDb[] = "TM_ACCA_DB";
// The ASSIGN_ID of the entries for all users.
inline constexpr char kCdSysAccAllUsersId[] = "0";

// The data table of a table id is prefix + kCdSysDataTableInfix + id ("QUVO_TBL000000000011").
inline constexpr char kCdSysDataTableInfix[] = "_TBL";

// Table ids of the suite's own data tables.
inline constexpr char kCdSysUserTableId[] = "000000000011";      // users
inline constexpr char kCdSysGroupTableId[] = "000000000012";     // user groups
inline constexpr char kCdSysModuleTableId[] = "000000000014";    // modules, one row each
inline constexpr char kCdSysSettingsTableId[] = "000000000018";  // system settings, one row
inline constexpr char kCdSysCustomerTableId[] = "000000000041";  // customers
inline constexpr char kCdSysCodeTableId[] = "000000000044";      // codes and their names

// The default group: every user who belongs to no other group.
inline constexpr char kCdSysDefaultGroupId[] = "000000000000";

// Rows of the module table.
inline constexpr char kCdSysModuleMail[] = "000000000001";      // pages "eml..."
inline constexpr char kCdSysModulePhone[] = "000000000002";     // pages "tel..."
inline constexpr char kCdSysModuleCdb[] = "000000000003";       // pages "cdb...", this program
inline constexpr char kCdSysModuleCustomer[] = "000000000004";  // pages "csm..."
inline constexpr char kCdSysModuleDm[] = "000000000005";        // pages "dml..."
inline constexpr char kCdSysModulePersonal[] = "000000000006";  // pages "ust...", personal
inline constexpr char kCdSysModuleNotice[] = "000000000007";    // pages "inf...", notices

// Columns of the module table.
inline constexpr char kCdSysModuleOffColumn[] = "COL000000001";      // not empty, not "0": off
inline constexpr char kCdSysModuleSchemeColumn[] = "COL000000002";   // colour scheme number
inline constexpr char kCdSysModuleNameColumn[] = "COL000000003";     // display name
inline constexpr char kCdSysModuleProgramColumn[] = "COL000000004";  // program name
inline constexpr char kCdSysModulePageColumn[] = "COL000000005";     // start page

// Columns of the system settings table.
inline constexpr char kCdSysSettingsOrgColumn[] = "COL000000001";  // organisation name
// "2": users may not change their own login id.
inline constexpr char kCdSysSettingsLoginIdRuleColumn[] = "COL000000006";

// Columns of the user table.
inline constexpr char kCdSysUserMainGroupColumn[] = "COL000000001";  // main group id
inline constexpr char kCdSysUserLevelColumn[] = "COL000000003";      // "2", "1" or other
inline constexpr char kCdSysUserNameColumn[] = "COL000000004";       // display name
inline constexpr char kCdSysUserLoginIdColumn[] = "COL000000006";    // login id, normalised
inline constexpr char kCdSysUserPasswordColumn[] = "COL000000007";   // password hash
inline constexpr char kCdSysUserRemarkColumn[] = "COL000000008";     // remark

// Columns of the group table.
inline constexpr char kCdSysGroupNameColumn[] = "COL000000001";  // group name

// Columns of the customer table.
inline constexpr char kCdSysCustomerNameColumn[] = "COL000000001";     // customer name
inline constexpr char kCdSysCustomerReadingColumn[] = "COL000000004";  // reading of the name
// The customer's groups: group ids joined by ",".
inline constexpr char kCdSysCustomerGroupsColumn[] = "COL000000015";

#endif  // QVO_CDDB_CDSYSTABLES_H_
