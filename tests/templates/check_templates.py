#!/usr/bin/env python3
"""Checks the page templates and images of an installation against what the screens expect.

Usage: check_templates.py REPO_DIR        check install/qvopage and install/qvoimg
       check_templates.py --self-test     run the checker over broken templates

Prints one line per problem and exits with 1 when there is any:
- a template that is not cp932 or has carriage returns;
- a mark line missing, repeated, not at the start of its line, or out of the order in which
  the screen cuts the template (the renderer searches the end mark from the top of the file);
- text between two marks where the screen writes its own output (it would be lost), or the
  head's meta and style marks outside <head>;
- a lone "$", a placeholder the screen does not set for that part of the template, or any
  placeholder in the head piece that is written before the values are stored;
- a "<" that does not open a tag (the renderer upper-cases what follows), in particular
  inside a script;
- an HTML comment end inside the system menu, which the screen comments out for users;
- a link to a page of full administrators outside the block only they get;
- a template without the favicon link;
- a text the screens, links or browser tests rely on that is missing;
- an image that a template or the screens name and that is missing, not of its kind, or
  different from what scripts/make-images.py draws.
"""
import importlib.util
import pathlib
import re
import sys

COMMON = {"form", "cginm", "cmd", "constname", "csmconstname", "cno", "cgiext"}
META = ["<!--meta_s-->", "<!--meta_e-->"]
STYLE = ["<!--css_s-->", "<!--css_e-->"]
MESSAGE_VALUES = COMMON | {"msg", "msgadd", "msgcode", "msgtime", "cancelhref"}
TABLE_ROW_VALUES = COMMON | {
    "tablename", "class", "current", "folderimg", "sv_cdbtidxexpand", "sv_c_tid", "overcol"}
# The view rows are cut by a second renderer that holds only these values.
VIEW_ROW_VALUES = {
    "form", "sv_c_tid", "sv_vid_sel", "lineimg", "folderimg", "sv_vid_whe", "viewname"}
SCHEMES = [f"{k:02d}" for k in range(1, 13)]
DATA_LIST_VALUES = COMMON | {
    "tblname", "viewname", "menureload", "lpg", "ds_tid", "ds_vid_whe", "tcolsp",
    "disabled_a", "disabled_m", "disabled_d", "disabled_e", "disabled_i",
    "fnd_list_s", "fnd_list_e", "s_new_s", "s_new_e", "s_search_s", "s_search_e",
    "s_listcolset_s", "s_listcolset_e", "inp_list_s", "inp_list_e", "backbtn_s", "backbtn_e",
    "hitnum", "curpage", "pagecnt", "rowfld", "prow", "nrow", "lrow",
    "ppage_s", "ppage_e", "npage_s", "npage_e"}

DETAIL_MESSAGE = {
    "marks": META + STYLE + ["<!--dmsg_s-->", "<!--dmsg_e-->"],
    "values": MESSAGE_VALUES,
    "requires": ['id="msg"', "$msgadd$", 'href="$cancelhref$"', "$msgcode$", "$msgtime$",
                 '<pre class="detail" id="detail" hidden>\n<!--dmsg_s-->'],
}

# Every page names the favicon.
FAVICON_LINK = '<link rel="icon" href="/qvoimg/common/favicon.png" type="image/png">'

# The display settings need a full administrator: their links stand only in the block the
# screens write for level "2".
FULL_ADMIN_ONLY = ("<!--sysmn_s-->", "<!--sysmn_e-->", ["pg=cdbsysdispset"])


def column_order_page(more_buttons):
    """A screen that picks a table's columns in two lists and orders the chosen ones."""
    values = COMMON | {"ds_tid", "sv_bpg", "tblname"}
    option = values | {"opt_id", "opt_nm", "selected"}
    return {
        "marks": META + STYLE + ["<!--optid_s-->", "<!--optid_e-->", "<!--selid_s-->",
                                 "<!--selid_e-->"],
        "values": values,
        "regions": [("<!--optid_s-->", "<!--optid_e-->", option),
                    ("<!--selid_s-->", "<!--selid_e-->", option)],
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="hidden" name="ds_tid" value="$ds_tid$">',
            '<input type="hidden" name="sv_bpg" value="$sv_bpg$">',
            '<select id="optid" name="ds_cdboptid" multiple',
            '<select id="selid" name="ds_cdbselid" multiple',
            '<option value="$opt_id$" $selected$>$opt_nm$</option>', 'name="s_ok"',
            'name="s_back"', 'name="s_seladd"', 'name="s_seldel"', 'type="image" name="s_up"',
            'type="image" name="s_down"'] + more_buttons,
    }


def confirm_message(field):
    return {
        "marks": META + STYLE + ["<!--input_s-->", "<!--input_e-->"],
        "values": MESSAGE_VALUES,
        "requires": ['id="msg"', "$msgadd$", '<form method="post" action="$form$"',
                     f'<input type="hidden" name="{field}" value="1">', 'name="s_confirm"',
                     'href="$cancelhref$"'],
    }


# Per template: its mark lines in the order the screen cuts them, the values it may use
# (after the marks that end the head piece), regions cut with other values, and texts that
# must be there.
TEMPLATES = {
    "qvoframe.html": {
        "marks": META,
        "values": COMMON | {"oname", "frmhd", "frmmenu", "hscroll", "frmmain"},
        "requires": ["<title>$oname$</title>", '<frame name="head" src="$frmhd$"',
                     '<frame name="menu" src="$frmmenu$" $hscroll$',
                     '<frame name="main" src="$frmmain$"'],
    },
    "qvocdbhead.html": {
        "marks": META + STYLE + [
            "<!--menu_s-->", "<!--menu_e-->", "<!--menucom_s-->", "<!--menucom_e-->",
            "<!--sysmgmtmn_s-->", "<!--sysmgmtmn_e-->", "<!--sysmn_s-->", "<!--sysmn_e-->"],
        "values": COMMON | {"oname", "gname", "uname", "lout", "tday", "syscginm",
                            "sysmenu_s", "sysmenu_e"},
        "requires": ['id="uname">$uname$', "$lout$", "$tday$", 'id="sysmenu"',
                     'href="$cginm$?pg=cdbsystbllist&init=1" target="main"',
                     'href="$cginm$?pg=cdbsysdispset&init=1" target="main"'],
        "commented": [("$sysmenu_s$", "$sysmenu_e$", ['id="sysmenu"'])],
        "only_inside": FULL_ADMIN_ONLY,
    },
    "qvocdbmain.html": {
        "marks": META + STYLE + ["<!--admin_s-->", "<!--sysmn_s-->", "<!--sysmn_e-->",
                                 "<!--admin_e-->"],
        "values": COMMON | {"menureload", "lpg"},
        "only_inside": FULL_ADMIN_ONLY,
        "requires": ['<!--admin_s-->\n<div id="admin"', "$menureload$", "$lpg$",
                     "parent.menu"],
    },
    "qvocdbtidx.html": {
        "marks": META + STYLE + [
            "<!--row_close_s-->", "<!--row_sv_start_s-->", "<!--row_sv_start_e-->",
            "<!--row_sv_stop_s-->", "<!--row_sv_stop_e-->", "<!--row_open_s-->",
            "<!--row_view_s-->", "<!--row_view_e-->", "<!--row_open_e-->",
            "<!--row_close_e-->"],
        "values": TABLE_ROW_VALUES,
        "regions": [("<!--row_open_s-->", "<!--row_open_e-->", VIEW_ROW_VALUES)],
        "requires": [
            'data-tid="$sv_c_tid$"', '<tr $class$ $current$ ', '<a name="jmp$sv_c_tid$">',
            'href="$form$?pg=cdbtidx&sv_cdbtidxexpand=$sv_cdbtidxexpand$#jmp$sv_c_tid$"',
            'src="/qvoimg/common/$folderimg$"', "$tablename$",
            'href="$form$?pg=cdbdatalist&sv_c_tid=$sv_c_tid$&init=1" target="main" '
            'class="table"',
            'href="$form$?pg=cdbdatalist&sv_c_tid=$sv_c_tid$&sv_vid_sel=$sv_vid_sel$'
            '&sv_vid_whe=$sv_vid_whe$&init=1" target="main" class="view"',
            'src="/qvoimg/common/$lineimg$"', "$viewname$"],
    },
    "qvocdbdatalist.html": {
        "marks": META + STYLE + [
            "<!--listmv_s-->", "<!--pagesel_s-->", "<!--pagesel_e-->", "<!--listmv_e-->",
            "<!--list_s-->", "<!--title_s-->", "<!--title_e-->", "<!--list_e-->",
            "<!--nodata_s-->", "<!--nodata_e-->"],
        "values": DATA_LIST_VALUES,
        # The blocks the screen comments out with "<!--" and "-->" hold their buttons and no
        # comment of their own.
        "commented": [
            ("$fnd_list_s$", "$fnd_list_e$", ['name="s_new"', 'name="s_search"']),
            ("$s_new_s$", "$s_new_e$", ['name="s_new"']),
            ("$s_search_s$", "$s_search_e$", ['name="s_search"']),
            ("$s_listcolset_s$", "$s_listcolset_e$", ['name="s_listcolset"']),
            ("$inp_list_s$", "$inp_list_e$", ['name="s_mod"']),
            ("$backbtn_s$", "$backbtn_e$", ['name="s_back"']),
            ("$ppage_s$", "$ppage_e$", ['href="$cginm$?pg=$cmd$&$rowfld$=$prow$"']),
            ("$npage_s$", "$npage_e$", ['href="$cginm$?pg=$cmd$&$rowfld$=$nrow$"'])],
        "requires": [
            "$tblname$", "$viewname$", "$menureload$", "$lpg$", "parent.menu",
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            'name="s_new" value="新規登録" class="primary" $disabled_a$>',
            'name="s_export" value="エクスポート" $disabled_e$>',
            'name="s_import" value="インポート" $disabled_i$>',
            'name="s_mod" value="一覧の変更を保存" class="save" $disabled_m$>',
            '<select name="sv_selarea"', '<option value="2" selected>チェックした行</option>',
            '<option value="1">このページの行</option>',
            '<option value="3">一覧のすべての行</option>',
            'name="s_del" value="削除" $disabled_d$>', ":disabled",
            "$hitnum$", "$curpage$ / $pagecnt$", 'href="$cginm$?pg=$cmd$&sv_row=0"',
            'href="$cginm$?pg=$cmd$&$rowfld$=$lrow$"',
            '<th class="chk"><input type="checkbox" id="chkall"',
            '<th class="edit"></th>\n<!--title_s-->\n</tr></thead><tbody>\n<!--title_e-->\n'
            '</tbody></table>',
            "ds_cdbchkid", "該当するデータはありません。"],
    },
    "qvocdbdataentry.html": {
        "marks": META + STYLE + ["<!--input_s-->", "<!--input_e-->"],
        "values": COMMON | {
            "tblname", "ds_tid", "sv_cdbid", "sv_bpg", "ifmod_s", "ifmod_e", "disabled_a",
            "disabled_c", "disabled_d", "REGIST_DATE", "UPDATE_DATE", "updateusername",
            "guidance_must_s", "guidance_must_e", "guidance_uniq_s", "guidance_uniq_e"},
        "commented": [("$ifmod_s$", "$ifmod_e$", [])],
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="hidden" name="ds_tid" value="$ds_tid$">',
            '<input type="hidden" name="sv_cdbid" value="$sv_cdbid$">',
            '<input type="hidden" name="sv_bpg" value="$sv_bpg$">',
            'name="s_ok" value="保存" class="primary" $disabled_a$>',
            'name="s_back"', 'name="s_copy" value="コピーして新規登録" $disabled_c$>',
            'class="danger" data-confirm=', '$disabled_d$>', "window.confirm",
            "&dispmd=prev&ds_tid=$ds_tid$&sv_cdbid=$sv_cdbid$&sv_bpg=$sv_bpg$",
            "&dispmd=next&ds_tid=$ds_tid$&sv_cdbid=$sv_cdbid$&sv_bpg=$sv_bpg$",
            '<table class="form">\n<!--input_s-->\n<!--input_e-->\n</table>'],
    },
    "qvocdbsearch.html": {
        "marks": META + STYLE + ["<!--input_s-->", "<!--input_e-->"],
        "values": COMMON | {"tblname", "ds_tid"},
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="hidden" name="ds_tid" value="$ds_tid$">',
            'name="s_ok" value="検索" class="primary"', 'name="s_back"',
            'button.name.indexOf("s_sv_")',
            '<table class="form">\n<!--input_s-->\n<!--input_e-->\n</table>'],
    },
    "qvocomseluser.html": {
        "marks": META + STYLE + ["<!--gid_s-->", "<!--gid_e-->", "<!--selid_s-->",
                                 "<!--selid_e-->", "<!--uid_s-->", "<!--uid_e-->"],
        "values": COMMON | {"selgrp", "colnm", "opt_id", "opt_nm", "selected"},
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="hidden" name="delay" value="1">',
            '<select name="ds_gid"', '<option value="all">', '<select name="selid"',
            '<select name="uid"', 'name="s_seladd"', 'name="s_seldel"', 'name="s_ok"',
            'name="s_back"', '<option value="$opt_id$" $selected$>$opt_nm$</option>'],
    },
    "qvocdbselacc.html": {
        "marks": META + STYLE + ["<!--gid_s-->", "<!--gid_e-->", "<!--selid_s-->",
                                 "<!--selid_e-->", "<!--uid_s-->", "<!--uid_e-->"],
        "values": COMMON | {"selgrp", "sv_acctgtid", "opt_id", "opt_nm", "selected", "checked",
                            "acc_1", "acc_2", "acc_4", "acc_8", "acc_16"},
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">', '<select name="ds_gid"',
            'name="s_chg"', '<select name="ds_optid"', 'name="s_acc_p"', 'name="s_acc_m"',
            '<input type="checkbox" name="ds_selid" value="$opt_id$" $checked$>',
            'name="s_acc_1"', 'name="s_acc_2"', 'name="s_acc_4"', 'name="s_acc_8"',
            'name="s_acc_16"', "$acc_1$", "$acc_2$", "$acc_4$", "$acc_8$", "$acc_16$",
            'name="s_ok"', 'name="s_back"', '<option value="$opt_id$" $selected$>$opt_nm$</option>'],
    },
    "qvocomselattach.html": {
        "marks": META + STYLE + ["<!--attdisp_s-->", "<!--attdisp_e-->"],
        "values": COMMON,
        "regions": [("<!--attdisp_s-->", "<!--attdisp_e-->", COMMON | {"opt_id", "opt_nm"})],
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$" enctype="multipart/form-data">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="file" name="attach">', 'name="s_add" value="添付"',
            '<input type="checkbox" name="attachdisp" value="$opt_id$">', "$opt_nm$",
            'name="s_del" value="削除"', 'name="s_ok"', 'name="s_back"'],
    },
    "qvocdbtablelist.html": {
        "marks": META + STYLE + ["<!--title_s-->", "<!--title_e-->", "<!--row_open_s-->",
                                 "<!--row_open_e-->", "<!--row_close_s-->", "<!--row_close_e-->"],
        "values": COMMON | {
            "menureload", "lpg", "rowfld", "prow", "nrow", "lrow", "hitnum", "curpage",
            "ppage_s", "ppage_e", "npage_s", "npage_e", "s_service_s", "s_service_e",
            "s_del_s", "s_del_e", "s_copy_s", "s_copy_e", "system_s", "system_e", "style1",
            "tablename", "ID", "ds_hID", "ds_ID", "checked", "status", "bpg"},
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">', 'name="s_new" value="新規作成"',
            'name="s_del" value="削除"', 'name="s_copy" value="コピー"',
            'name="s_start" value="稼働"', 'name="s_stop" value="停止"', 'name="s_up_d"',
            'name="s_up"', 'name="s_down"', 'name="s_down_d"', 'name="s_back"',
            '<input type="checkbox" name="ds_ID" value="$ID$" $checked$>',
            'href="$cginm$?pg=cdbtblset&sv_tid=$ID$&sv_bpg=$bpg$&init=1"',
            'href="$cginm$?pg=cdbtbledit&ds_tid=$ID$&sv_bpg=$bpg$"',
            'href="$cginm$?pg=cdbimpcolset&ds_tid=$ID$&sv_bpg=$bpg$&init=1"', "$tablename$",
            "$status$"],
    },
    "qvocdbviewlist.html": {
        "marks": META + STYLE + ["<!--title_s-->", "<!--title_e-->", "<!--list_s-->",
                                 "<!--list_e-->"],
        "values": COMMON | {
            "menureload", "rowspan", "sv_tid", "updown", "rowfld", "prow", "nrow", "lrow",
            "hitnum", "curpage", "ppage_s", "ppage_e", "npage_s", "npage_e"},
        "regions": [("<!--list_s-->", "<!--list_e-->",
                     COMMON | {"sv_tid", "class", "sv_vid", "viewname", "ds_ID", "checked"})],
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">', 'name="s_new" value="新規作成"',
            'name="s_del" value="削除"', "$updown$",
            '<input type="checkbox" name="ds_ID" value="$sv_vid$" $checked$>',
            'href="$cginm$?pg=cdbdatalist&sv_c_tid=$sv_tid$&sv_vid_sel=&sv_vid_whe=$sv_vid$&init=1"',
            'href="$cginm$?pg=cdbviewentry&sv_tid=$sv_tid$&sv_vid=$sv_vid$&init=1"', "$viewname$"],
    },
    "qvocdbviewentry.html": {
        "marks": META + STYLE + ["<!--input_s-->", "<!--input_e-->"],
        "values": COMMON | {"tblname", "sv_tid", "sv_vid", "sv_NOTE", "ifmod_s", "ifmod_e",
                            "ifdrop_s", "ifdrop_e", "guidance_must_s", "guidance_must_e",
                            "guidance_uniq_s", "guidance_uniq_e", "guidance_none_s",
                            "guidance_none_e"},
        "commented": [("$ifmod_s$", "$ifmod_e$", ['name="s_del"']),
                      ("$ifdrop_s$", "$ifdrop_e$", ['class="note"'])],
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="hidden" name="sv_tid" value="$sv_tid$">',
            '<input type="hidden" name="sv_vid" value="$sv_vid$">',
            'name="sv_NOTE" value="$sv_NOTE$"', 'name="s_ok" value="保存" class="primary"',
            'name="s_back"', 'class="danger" data-confirm=', "window.confirm",
            'button.name.indexOf("s_sv_")',
            '<table class="form">\n<!--input_s-->\n<!--input_e-->\n</table>'],
    },
    "qvocdbtableset.html": {
        "marks": META + STYLE + ["<!--input_s-->", "<!--input_e-->", "<!--inputd_s-->",
                                 "<!--inputd_e-->"],
        "values": COMMON | {"sv_tid", "tablename", "guidance_must_s", "guidance_must_e",
                            "guidance_uniq_s", "guidance_uniq_e"},
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="hidden" name="sv_tid" value="$sv_tid$">',
            'name="s_ok"', 'name="s_back"', 'name="s_new"', 'name="s_del"', 'name="s_up_d"',
            'name="s_up"', 'name="s_down"', 'name="s_down_d"'],
    },
    "qvocdbtableedit.html": {
        "marks": META + STYLE,
        "values": COMMON | {"ds_tid", "tablename", "sv_bpg"},
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="ds_tid" value="$ds_tid$">',
            '<input type="hidden" name="sv_bpg" value="$sv_bpg$">',
            'name="tablename" value="$tablename$"', 'name="s_ok"', 'name="s_back"'],
    },
    "qvocdbdispset.html": {
        "marks": META + STYLE,
        "values": COMMON | {"cdbmaxrow"},
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            'name="cdbmaxrow" value="$cdbmaxrow$"', 'name="s_ok"'],
    },
    "qvocdblistcolset.html": column_order_page(['name="s_chgsts"']),
    "qvocdbsysimpcol.html": column_order_page([]),
    "qvocdbexp.html": {
        "marks": META + STYLE + ["<!--id_s-->", "<!--id_e-->", "<!--selid_s-->",
                                 "<!--selid_e-->"],
        "values": COMMON | {"ds_tid", "sv_bpg", "tblname", "area0", "area1", "area2",
                            "charset_sjis", "charset_utf8"},
        "regions": [("<!--id_s-->", "<!--id_e-->",
                     COMMON | {"ds_tid", "sv_bpg", "tblname", "opt_id", "opt_nm", "selected"}),
                    ("<!--selid_s-->", "<!--selid_e-->",
                     COMMON | {"ds_tid", "sv_bpg", "tblname", "opt_id", "opt_nm", "selected"})],
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="hidden" name="ds_tid" value="$ds_tid$">',
            '<input type="hidden" name="sv_bpg" value="$sv_bpg$">',
            '<select id="colid" name="colid" multiple',
            '<select id="selid" name="ds_cdbselid" multiple',
            '<select id="selarea" name="sv_selarea">', 'name="sv_charset" value="sjis"',
            'name="sv_charset" value="utf8"',
            '<option value="$opt_id$" $selected$>$opt_nm$</option>', 'name="s_ok"',
            'name="s_back"', 'name="s_seladd"', 'name="s_seldel"', 'type="image" name="s_up"',
            'type="image" name="s_down"'],
    },
    "qvocdbimp.html": {
        "marks": META + STYLE + ["<!--id_s-->", "<!--id_e-->", "<!--selid_s-->",
                                 "<!--selid_e-->"],
        "values": COMMON | {"ds_tid", "sv_bpg", "tblname", "implist", "impcount", "ifcheck_s",
                            "ifcheck_e"},
        "regions": [("<!--id_s-->", "<!--id_e-->",
                     COMMON | {"ds_tid", "sv_bpg", "tblname", "opt_id", "opt_nm", "selected"}),
                    ("<!--selid_s-->", "<!--selid_e-->",
                     COMMON | {"ds_tid", "sv_bpg", "tblname", "opt_id", "opt_nm", "selected"})],
        "requires": [
            '<form name="frmmain" method="post" action="$cginm$" enctype="multipart/form-data">',
            '<input type="hidden" name="pg" value="$cmd$">',
            '<input type="hidden" name="ds_tid" value="$ds_tid$">',
            '<input type="hidden" name="sv_bpg" value="$sv_bpg$">',
            '<input type="file" id="attach" name="attach"',
            '<select id="colid" name="colid" multiple',
            '<select id="selid" name="ds_cdbselid" multiple',
            '<option value="$opt_id$" $selected$>$opt_nm$</option>', 'name="s_ok"',
            'name="s_check"', 'name="s_back"', 'name="s_seladd"', 'name="s_seldel"',
            'type="image" name="s_up"', 'type="image" name="s_down"', "$implist$"],
    },
    "qvocdbmsgconfirm.html": dict(confirm_message("confirm"), requires=confirm_message(
        "confirm")["requires"] + ['name="rctype" value="0" checked', 'name="rctype" value="1"',
                                  'name="rctype" value="2"']),
    "qvomsgwarn.html": DETAIL_MESSAGE,
    "qvomsgerr.html": DETAIL_MESSAGE,
    "qvomsgwarnmenu.html": DETAIL_MESSAGE,
    "qvomsgerrmenu.html": DETAIL_MESSAGE,
    "qvomsgconfirm.html": confirm_message("confirm"),
    "qvomsgconfirm2.html": confirm_message("confirm2"),
    "qvomsgconfirmmenu.html": confirm_message("confirm"),
}

# The column setting pages, one per column kind; the kinds with choices have the choice list
# and the preset choices written by the screen.
COLUMN_SET_VALUES = COMMON | {"sv_tid", "sv_cid", "tablename", "h_ctype", "disabled_type",
                              "disabled_m", "disabled_mustchk", "chrnumnote"}
COLUMN_SET_REQUIRES = [
    '<form name="frmmain" method="post" action="$cginm$">',
    '<input type="hidden" name="pg" value="$cmd$">',
    '<input type="hidden" name="sv_tid" value="$sv_tid$">',
    '<input type="hidden" name="sv_cid" value="$sv_cid$">',
    '<input type="hidden" name="h_ctype" value="$h_ctype$">',
    '<select name="ctype" $disabled_type$', 'this.form.s_chgsts.disabled=false',
    'name="title"', 'name="note"', 'name="mustchk" value="1" $disabled_mustchk$',
    'name="s_ok" value="OK" class="primary"', 'name="s_back"']
CHOICE_MARKS = ["<!--option_s-->", "<!--option_e-->", "<!--preval_option_s-->",
                "<!--preval_option_e-->"]
COLUMN_SET_FIELDS = {
    "string": ['name="length" value="" size="6" maxlength="8" $disabled_m$', 'name="rowcnt"',
               'name="preval"', 'name="uniq"', "$chrnumnote$"],
    "number": ['name="length" value="" size="6" maxlength="8" $disabled_m$', 'name="unit_label"',
               'name="unit_pos" value="left"', 'name="unit_pos" value="right"', 'name="preval"',
               'name="uniq"'],
    "dateymd": ['<option value="year4">', '<option value="year2">', 'name="preval_y"',
                'name="preval_m"', 'name="preval_d"', 'name="uniq"'],
    "check": ['name="seltype"'],
    "radio": ['name="seltype"', 'name="uniq"'],
    "select": ['name="uniq"'],
    "file": ['name="thumbnail" value="1"'],
    "seluser": [],
    "selcsm": ['name="uniq"'],
}
CHOICE_EDITOR = ['<select name="ds_selval" size="8">', 'name="newval"', 'name="s_seladd"',
                 'name="s_selchg"', 'name="s_seldel"', 'name="s_up"', 'name="s_down"',
                 '<select name="preval">']
for _kind, _fields in COLUMN_SET_FIELDS.items():
    _choices = _kind in ("check", "radio", "select")
    TEMPLATES[f"qvocomcolumnset_{_kind}.html"] = {
        "marks": META + STYLE + (CHOICE_MARKS if _choices else []),
        "values": COLUMN_SET_VALUES,
        "requires": COLUMN_SET_REQUIRES + _fields + (CHOICE_EDITOR if _choices else []),
    }

# Mark pairs between which the screen writes its own output instead of the template's.
WRITTEN_BETWEEN = [("<!--meta_s-->", "<!--meta_e-->"), ("<!--css_s-->", "<!--css_e-->"),
                   ("<!--menu_s-->", "<!--menu_e-->"),
                   ("<!--menucom_s-->", "<!--menucom_e-->"),
                   ("<!--dmsg_s-->", "<!--dmsg_e-->"), ("<!--input_s-->", "<!--input_e-->")]

# Values that stand in image paths, and what the screens put there.
IMAGE_VALUES = {
    "cno": SCHEMES,
    "folderimg": ["folder.gif", "folder_open.gif", "ic_search_folder.gif"],
    "lineimg": ["ic_T.gif", "ic_L.gif"],
}

# Images the screens write themselves: the spacer, the lists' sort marks and row move buttons,
# the mark of a row with attachments and the icon of a file without a preview.
SCREEN_IMAGES = (
    ["common/sp_s1.gif", "common/ic_up.gif", "common/ic_down.gif", "common/b_up.gif",
     "common/b_up_d.gif", "common/b_down.gif", "common/b_down_d.gif", "common/ic_attach.gif",
     "common/ic_nodef.gif"] +
    [f"common/{name}" for names in IMAGE_VALUES.values() if names is not SCHEMES
     for name in names] +
    [f"common/{k}/top_menu_{n}.gif" for k in SCHEMES for n in range(1, 7)])

SIGNATURES = {".gif": (b"GIF87a", b"GIF89a"), ".png": (b"\x89PNG\r\n\x1a\n",)}

PLACEHOLDER_NAME = re.compile(r"[A-Za-z0-9_]+\Z")
IMAGE_PATH = re.compile(r"/qvoimg/([^\"'\s)]+)")
SCRIPT = re.compile(r"<script\b[^>]*>(.*?)</script>", re.S | re.I)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def check_marks(name, text, marks):
    problems = []
    positions = []
    for mark in marks:
        found = [m.start() for m in re.finditer(re.escape(mark), text)]
        if len(found) != 1:
            problems.append(f"{name}: mark {mark} occurs {len(found)} times, not once")
            continue
        if found[0] != 0 and text[found[0] - 1] != "\n":
            problems.append(f"{name}:{line_of(text, found[0])}: mark {mark} does not start "
                            "its line")
        positions.append((found[0], mark))
    for (a, first), (b, second) in zip(positions, positions[1:]):
        if b < a:
            problems.append(f"{name}: mark {second} comes before {first}")
    for first, second in WRITTEN_BETWEEN:
        paired = first in marks and second in marks and first in text and second in text
        if paired and f"{first}\n{second}\n" not in text:
            problems.append(f"{name}: text between {first} and {second} would be lost")
    if META[0] in marks:
        head_marks = [m for m in META + STYLE if m in marks]
        head_open = text.lower().find("<head>")
        head_close = text.lower().find("</head>")
        inside = all(head_open < text.find(m) < head_close for m in head_marks)
        if head_open < 0 or not inside:
            problems.append(f"{name}: the meta and style marks are not inside <head>")
    return problems


def check_placeholders(name, text, spec):
    """Every "$" pairs with the next; each name is one the screen sets where it stands."""
    problems = []
    dollars = [i for i, c in enumerate(text) if c == "$"]
    if len(dollars) % 2:
        problems.append(f"{name}:{line_of(text, dollars[-1])}: a lone '$' (the renderer "
                        "drops it and misreads the placeholders after it)")
        return problems
    marks = spec["marks"]
    values_from = text.find(STYLE[1] if STYLE[1] in marks else META[1])
    regions = [(text.find(start), text.find(end), allowed)
               for start, end, allowed in spec.get("regions", [])]
    for open_pos, close_pos in zip(dollars[::2], dollars[1::2]):
        placeholder = text[open_pos + 1:close_pos]
        where = f"{name}:{line_of(text, open_pos)}"
        if not PLACEHOLDER_NAME.match(placeholder):
            problems.append(f"{where}: '${placeholder}$' is not a placeholder (a stray '$'?)")
            continue
        if open_pos < values_from:
            problems.append(f"{where}: ${placeholder}$ stands where no values are stored yet")
            continue
        allowed = spec["values"]
        for start, end, region_values in regions:
            if start < open_pos < end:
                allowed = region_values
        if placeholder not in allowed:
            problems.append(f"{where}: ${placeholder}$ is not set by the screen here")
    return problems


def check_markup(name, text, spec):
    problems = []
    for match in re.finditer(r"<(?![A-Za-z/!])", text):
        problems.append(f"{name}:{line_of(text, match.start())}: '<' that opens no tag")
    for match in SCRIPT.finditer(text):
        body = match.group(1)
        if "<" in body:
            pos = match.start(1) + body.index("<")
            problems.append(f"{name}:{line_of(text, pos)}: '<' inside a script")
    for required in spec.get("requires", []):
        if required not in text:
            problems.append(f"{name}: missing {required!r}")
    for start, end, inner in spec.get("commented", []):
        a, b = text.find(start), text.find(end)
        region = text[a + len(start):b] if 0 <= a < b else ""
        if "-->" in region or "<!--" in region:
            problems.append(f"{name}: a comment inside {start} ... {end} breaks it for "
                            "the users who must not see it")
        for required in inner:
            if required not in region:
                problems.append(f"{name}: {required!r} is not inside {start} ... {end}")
    if "only_inside" in spec:
        start, end, texts = spec["only_inside"]
        a, b = text.find(start), text.find(end)
        for kept in texts:
            for match in re.finditer(re.escape(kept), text):
                if not a < match.start() < b:
                    problems.append(f"{name}:{line_of(text, match.start())}: {kept!r} outside "
                                    f"{start} ... {end}, shown to users who cannot use it")
    return problems


def image_paths(text):
    """The image files an image reference of a template may name."""
    paths = set()
    for match in IMAGE_PATH.finditer(text):
        parts = re.split(r"\$([a-z0-9_]+)\$", match.group(1))
        expanded = [""]
        for k, part in enumerate(parts):
            choices = IMAGE_VALUES.get(part, [f"${part}$"]) if k % 2 else [part]
            expanded = [e + c for e in expanded for c in choices]
        paths.update(expanded)
    return paths


def check_template(name, data, spec):
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as err:
        line = data.count(b"\n", 0, err.start) + 1
        return [f"{name}:{line}: byte {data[err.start]:#04x} is not cp932"]
    problems = []
    if "\r" in text:
        problems.append(f"{name}: carriage returns (templates have LF line ends)")
    if FAVICON_LINK not in text:
        problems.append(f"{name}: missing the favicon link {FAVICON_LINK!r}")
    if spec is not None:
        problems += check_marks(name, text, spec["marks"])
        problems += check_placeholders(name, text, spec)
        problems += check_markup(name, text, spec)
    return problems


def check_images(image_dir, names, drawn):
    problems = []
    for name in sorted(set(names) | set(drawn)):
        path = image_dir / name
        if not path.is_file():
            problems.append(f"image {name}: missing")
            continue
        data = path.read_bytes()
        if not data.startswith(SIGNATURES.get(path.suffix, (b"",))):
            problems.append(f"image {name}: not a {path.suffix} file")
        elif name in drawn and data != drawn[name]:
            problems.append(f"image {name}: differs from what make-images.py draws")
    return problems


def load_image_script(repo):
    # Loading the script must leave no bytecode cache in the source tree.
    sys.dont_write_bytecode = True
    spec = importlib.util.spec_from_file_location("make_images",
                                                  repo / "scripts" / "make-images.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def check_installation(repo):
    page_dir = repo / "install" / "qvopage"
    problems = []
    images = set(SCREEN_IMAGES)
    for name in TEMPLATES:
        if not (page_dir / name).is_file():
            problems.append(f"{name}: missing")
    for path in sorted(page_dir.glob("*.html")):
        data = path.read_bytes()
        problems += check_template(path.name, data, TEMPLATES.get(path.name))
        images |= image_paths(data.decode("cp932", errors="replace"))
    drawn = load_image_script(repo).all_images()
    problems += check_images(repo / "install" / "qvoimg", images, drawn)
    return problems


# --- self test: broken variants of the real templates must be reported ------------------

BROKEN = [
    # (template, text to replace, replacement, words of the expected problem)
    ("qvocdbtidx.html", "\n<!--row_view_s-->", "\n  <!--row_view_s-->", "does not start"),
    ("qvocdbtidx.html", "<!--row_open_e-->\n<!--row_close_e-->",
     "<!--row_close_e-->\n<!--row_open_e-->", "comes before"),
    ("qvocdbmain.html", "<!--admin_e-->", "<!--admin_e-->\n<!--admin_e-->", "2 times"),
    ("qvocdbhead.html", "<!--menucom_e-->\n", "", "0 times"),
    ("qvocdbhead.html", "<!--meta_s-->\n", "<!--meta_s-->\n<meta charset=\"x\">\n",
     "would be lost"),
    ("qvomsgerr.html", "<!--dmsg_s-->\n", "<!--dmsg_s-->\ndetail\n", "would be lost"),
    ("qvoframe.html", "<head>", "<heap>", "not inside <head>"),
    ("qvocdbmain.html", "</head>", "</head>\nprice 5$ each", "lone"),
    ("qvocdbmain.html", "$lpg$", "$lpg$ costs $5 or $6", "not a placeholder"),
    ("qvocdbtidx.html", "$viewname$", "$tablename$", "not set by the screen here"),
    ("qvocdbtidx.html", "data-tid=\"$sv_c_tid$\"", "data-tid=\"$sv_c_tid$\" $viewname$",
     "not set by the screen here"),
    ("qvomsgwarn.html", "<!--meta_s-->", "$msg$\n<!--meta_s-->", "no values are stored"),
    ("qvocdbmain.html", "!= \"on\"", "!= \"on\" || 1 < 2", "inside a script"),
    ("qvocdbhead.html", "$sysmenu_e$", "<!-- admin -->\n$sysmenu_e$", "breaks it"),
    ("qvomsgconfirm2.html", "name=\"confirm2\"", "name=\"confirm\"", "missing"),
    ("qvocdbmain.html", "folder.gif", "folder_blue.gif", "folder_blue.gif: missing"),
    ("qvomsgerr.html", FAVICON_LINK, "", "favicon"),
    ("qvocdbhead.html", "<!--sysmgmtmn_s-->",
     '<a href="$cginm$?pg=cdbsysdispset&init=1">x</a>\n<!--sysmgmtmn_s-->', "outside"),
    ("qvocdbmain.html", "<!--sysmn_s-->\n", "", "0 times"),
    ("qvocdbdatalist.html", 'value="検索">$fnd_list_e$', 'value="検索"><!-- find -->$fnd_list_e$',
     "breaks it"),
    ("qvocdbdatalist.html", "$inp_list_s$<input type=\"submit\" name=\"s_mod\"",
     "<input type=\"submit\" name=\"s_mod\"", "not inside"),
    ("qvocdbdatalist.html", "<!--title_s-->\n</tr></thead><tbody>",
     "</tr></thead><tbody>\n<!--title_s-->", "missing"),
]


def self_test(repo):
    page_dir = repo / "install" / "qvopage"
    failures = []
    drawn = load_image_script(repo).all_images()
    image_dir = repo / "install" / "qvoimg"
    for template, old, new, expected in BROKEN:
        case = f"{template}: {old!r} -> {new!r}"
        text = (page_dir / template).read_bytes().decode("cp932")
        if old not in text:
            failures.append(f"{case}: the template no longer holds the text to break")
            continue
        broken = text.replace(old, new, 1)
        problems = check_template(template, broken.encode("cp932"), TEMPLATES[template])
        problems += check_images(image_dir, image_paths(broken) - set(drawn), {})
        if not any(expected in p for p in problems):
            failures.append(f"{case}: expected a problem with {expected!r}, got {problems}")
    for template in TEMPLATES:
        problems = check_template(template, (page_dir / template).read_bytes(),
                                  TEMPLATES[template])
        if problems:
            failures.append(f"{template} unbroken: {problems}")
    not_cp932 = check_template("x.html", b"\x82\xa0\x82\n", None)
    if not any("not cp932" in p for p in not_cp932):
        failures.append(f"invalid cp932 not reported: {not_cp932}")
    return failures


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        problems = self_test(pathlib.Path(__file__).resolve().parents[2])
    elif len(argv) == 2:
        problems = check_installation(pathlib.Path(argv[1]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
