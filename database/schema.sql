-- Venue database: tables, views, indexes and the rows every installation needs.
-- One source for SQLite and PostgreSQL. The loader replaces {{ID}} (identity
-- primary key) and {{BLOB}} (binary column), splits the text at lines ending
-- in a semicolon and runs every statement in one transaction.
-- Conventions: Boolean flags SMALLINT 0/1, money NUMERIC(14,2), rates
-- NUMERIC(9,4), time stamps TEXT "yyyy-MM-dd HH:mm:ss", dates "yyyy-MM-dd",
-- times of day "HH:mm:ss", codes VARCHAR at their full width.
-- A history table T_历史X has the layout of T_X plus 查询日期, the business
-- date of the closed day; its ID is copied from the live row.

-- ===========================================================================
-- Rooms
-- ===========================================================================

CREATE TABLE T_房台库 (
    房台代码 VARCHAR(6) PRIMARY KEY,
    房台名称 VARCHAR(20),
    房台区域代码 VARCHAR(2),
    房台类型代码 VARCHAR(2),
    容纳人数 INTEGER DEFAULT 0,
    出品部门代码1 VARCHAR(6),
    出品部门代码2 VARCHAR(6),
    出品部门代码3 VARCHAR(6),
    房台执行菜品单价 SMALLINT DEFAULT 1,
    房台费 NUMERIC(14,2) DEFAULT 0,
    节目费单价 NUMERIC(14,2) DEFAULT 0,
    节目费 NUMERIC(14,2) DEFAULT 0,
    小时费单价 NUMERIC(14,2) DEFAULT 0,
    最低消费单价 NUMERIC(14,2) DEFAULT 0,
    最低消费 NUMERIC(14,2) DEFAULT 0,
    自动落单方案代码 VARCHAR(2) NOT NULL DEFAULT '',
    结算收银MacAddr VARCHAR(12) DEFAULT '',
    启用即付款结算 SMALLINT NOT NULL DEFAULT 0,
    启用最低消费 SMALLINT NOT NULL DEFAULT 0,
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    启用小时计费 SMALLINT NOT NULL DEFAULT 0,
    房台状态代码 SMALLINT NOT NULL DEFAULT 0 CHECK (房台状态代码 BETWEEN 0 AND 9),
    当日开台次数 INTEGER NOT NULL DEFAULT 0,
    消费限制金额 NUMERIC(14,2) DEFAULT 0,
    帐单号 VARCHAR(15) NOT NULL DEFAULT '',
    预订服务号 VARCHAR(14) NOT NULL DEFAULT '',
    客户姓名 VARCHAR(20) DEFAULT '',
    已收取最低消费 SMALLINT NOT NULL DEFAULT 0
);

CREATE TABLE T_房台状态 (
    房台状态代码 SMALLINT PRIMARY KEY,
    房台状态描述 VARCHAR(20),
    房台状态颜色 VARCHAR(7),
    房台状态颜色1 VARCHAR(7)
);

CREATE TABLE T_房台区域 (
    房台区域代码 VARCHAR(2) PRIMARY KEY,
    房台区域描述 VARCHAR(20)
);

CREATE TABLE T_房台类型 (
    房台类型代码 VARCHAR(2) PRIMARY KEY,
    房台类型描述 VARCHAR(20)
);

-- 自动开退台类型: 1 open automatically, 2 cancel automatically
CREATE TABLE T_自动开退台方案 (
    方案代码 VARCHAR(2) PRIMARY KEY,
    方案名称 VARCHAR(20),
    自动开退台类型 SMALLINT DEFAULT 1,
    自动开退台时间 VARCHAR(8)
);

-- ===========================================================================
-- Bills, payment lines, order lines
-- ===========================================================================

-- 帐单状态代码: 0 open, 1 settled, 2 void. 收入类别: 0 private room, 1 instant pay.
CREATE TABLE T_帐单库 (
    帐单号 VARCHAR(15) PRIMARY KEY,
    房台代码 VARCHAR(6),
    房台名称 VARCHAR(20),
    帐单状态代码 SMALLINT NOT NULL DEFAULT 0,
    收入类别 SMALLINT NOT NULL DEFAULT 0,
    开台时间 TEXT,
    结算时间 TEXT,
    查询日期 VARCHAR(10),
    消费人数 INTEGER DEFAULT 0,
    会员卡编号 VARCHAR(6),
    客户姓名 VARCHAR(20),
    订位人姓名 VARCHAR(8),
    订位人代码 VARCHAR(6),
    预订服务号 VARCHAR(14),
    启用收取税费 SMALLINT NOT NULL DEFAULT 0,
    税率 NUMERIC(9,4) DEFAULT 0,
    税费金额 NUMERIC(14,2) DEFAULT 0,
    房台费 NUMERIC(14,2) DEFAULT 0,
    小时费单价 NUMERIC(14,2) DEFAULT 0,
    小时费金额 NUMERIC(14,2) DEFAULT 0,
    节目费单价 NUMERIC(14,2) DEFAULT 0,
    节目费金额 NUMERIC(14,2) DEFAULT 0,
    服务费率 NUMERIC(9,4) DEFAULT 0,
    服务费金额 NUMERIC(14,2) DEFAULT 0,
    最低消费单价 NUMERIC(14,2) DEFAULT 0,
    最低消费金额 NUMERIC(14,2) DEFAULT 0,
    启用消费限制 SMALLINT NOT NULL DEFAULT 0,
    消费限制金额 NUMERIC(14,2) DEFAULT 0,
    币种 VARCHAR(10),
    汇率 NUMERIC(9,4) DEFAULT 1,
    打折人姓名 VARCHAR(8),
    打折人代码 VARCHAR(6),
    折扣率 INTEGER DEFAULT 100,
    折扣金额 NUMERIC(14,2) DEFAULT 0,
    赠送金额 NUMERIC(14,2) DEFAULT 0,
    菜类消费数量 INTEGER DEFAULT 0,
    菜类消费金额 NUMERIC(14,2) DEFAULT 0,
    合计金额 NUMERIC(14,2) DEFAULT 0,
    应收金额 NUMERIC(14,2) DEFAULT 0,
    实收金额 NUMERIC(14,2) DEFAULT 0,
    帐单打印次数 INTEGER DEFAULT 0,
    收银员姓名 VARCHAR(8),
    收银员代码 VARCHAR(6),
    签单人 VARCHAR(8),
    签单人代码 VARCHAR(6),
    记帐保证人 VARCHAR(8),
    记帐保证人代码 VARCHAR(6),
    记帐客户名称 VARCHAR(40),
    记帐客户代码 VARCHAR(6),
    公司数接待人 VARCHAR(8),
    公司数接待人代码 VARCHAR(6),
    公司数客户名称 VARCHAR(50),
    付款方式 VARCHAR(50),
    备注 VARCHAR(200)
);

CREATE TABLE T_历史帐单库 (
    帐单号 VARCHAR(15) PRIMARY KEY,
    房台代码 VARCHAR(6),
    房台名称 VARCHAR(20),
    帐单状态代码 SMALLINT NOT NULL DEFAULT 0,
    收入类别 SMALLINT NOT NULL DEFAULT 0,
    开台时间 TEXT,
    结算时间 TEXT,
    查询日期 VARCHAR(10),
    消费人数 INTEGER DEFAULT 0,
    会员卡编号 VARCHAR(6),
    客户姓名 VARCHAR(20),
    订位人姓名 VARCHAR(8),
    订位人代码 VARCHAR(6),
    预订服务号 VARCHAR(14),
    启用收取税费 SMALLINT NOT NULL DEFAULT 0,
    税率 NUMERIC(9,4) DEFAULT 0,
    税费金额 NUMERIC(14,2) DEFAULT 0,
    房台费 NUMERIC(14,2) DEFAULT 0,
    小时费单价 NUMERIC(14,2) DEFAULT 0,
    小时费金额 NUMERIC(14,2) DEFAULT 0,
    节目费单价 NUMERIC(14,2) DEFAULT 0,
    节目费金额 NUMERIC(14,2) DEFAULT 0,
    服务费率 NUMERIC(9,4) DEFAULT 0,
    服务费金额 NUMERIC(14,2) DEFAULT 0,
    最低消费单价 NUMERIC(14,2) DEFAULT 0,
    最低消费金额 NUMERIC(14,2) DEFAULT 0,
    启用消费限制 SMALLINT NOT NULL DEFAULT 0,
    消费限制金额 NUMERIC(14,2) DEFAULT 0,
    币种 VARCHAR(10),
    汇率 NUMERIC(9,4) DEFAULT 1,
    打折人姓名 VARCHAR(8),
    打折人代码 VARCHAR(6),
    折扣率 INTEGER DEFAULT 100,
    折扣金额 NUMERIC(14,2) DEFAULT 0,
    赠送金额 NUMERIC(14,2) DEFAULT 0,
    菜类消费数量 INTEGER DEFAULT 0,
    菜类消费金额 NUMERIC(14,2) DEFAULT 0,
    合计金额 NUMERIC(14,2) DEFAULT 0,
    应收金额 NUMERIC(14,2) DEFAULT 0,
    实收金额 NUMERIC(14,2) DEFAULT 0,
    帐单打印次数 INTEGER DEFAULT 0,
    收银员姓名 VARCHAR(8),
    收银员代码 VARCHAR(6),
    签单人 VARCHAR(8),
    签单人代码 VARCHAR(6),
    记帐保证人 VARCHAR(8),
    记帐保证人代码 VARCHAR(6),
    记帐客户名称 VARCHAR(40),
    记帐客户代码 VARCHAR(6),
    公司数接待人 VARCHAR(8),
    公司数接待人代码 VARCHAR(6),
    公司数客户名称 VARCHAR(50),
    付款方式 VARCHAR(50),
    备注 VARCHAR(200)
);

CREATE TABLE T_帐单付款方式明细 (
    ID {{ID}},
    帐单号 VARCHAR(15),
    付款方式名称 VARCHAR(20),
    币种 VARCHAR(10),
    汇率 NUMERIC(9,4) DEFAULT 1,
    收银员代码 VARCHAR(6),
    收银员姓名 VARCHAR(8),
    付款金额 NUMERIC(14,2) DEFAULT 0,
    应收金额 NUMERIC(14,2) DEFAULT 0,
    备注 VARCHAR(100)
);

CREATE TABLE T_历史帐单付款方式明细 (
    ID BIGINT NOT NULL PRIMARY KEY,
    帐单号 VARCHAR(15),
    付款方式名称 VARCHAR(20),
    币种 VARCHAR(10),
    汇率 NUMERIC(9,4) DEFAULT 1,
    收银员代码 VARCHAR(6),
    收银员姓名 VARCHAR(8),
    付款金额 NUMERIC(14,2) DEFAULT 0,
    应收金额 NUMERIC(14,2) DEFAULT 0,
    备注 VARCHAR(100),
    查询日期 VARCHAR(10)
);

-- 出品状态: '' pending, 刚落单, 待付款 (held until collected), 待出品, 已出品, 不出品.
-- 付款状态: 未付款 / 已付款 on instant-pay lines, '' otherwise.
-- 提赠方式代码: 0 none, 1 gift, 2 commission, 3 stored liquor taken.
-- 明细号 is '' or NULL while the line is pending.
CREATE TABLE T_消费明细库 (
    ID {{ID}},
    帐单号 VARCHAR(15),
    日期 TEXT,
    落单序号 BIGINT,
    明细号 VARCHAR(10) DEFAULT '',
    房台代码 VARCHAR(6),
    房台名称 VARCHAR(20),
    菜品代码 VARCHAR(4),
    菜品名称 VARCHAR(40),
    单位 VARCHAR(8),
    菜类代码 VARCHAR(2),
    单价 NUMERIC(14,2) DEFAULT 0,
    数量 INTEGER DEFAULT 0,
    金额 NUMERIC(14,2) DEFAULT 0,
    提赠方式代码 SMALLINT NOT NULL DEFAULT 0,
    提赠人姓名 VARCHAR(8) DEFAULT '',
    提赠人代码 VARCHAR(6) DEFAULT '',
    点菜人姓名 VARCHAR(8),
    点菜人代码 VARCHAR(6),
    落单时间 VARCHAR(8),
    出品要求 VARCHAR(50),
    现卖否 SMALLINT NOT NULL DEFAULT 0,
    确认出品否 SMALLINT NOT NULL DEFAULT 0,
    出品状态 VARCHAR(6) DEFAULT '',
    出品部门代码 VARCHAR(6),
    取消单否 SMALLINT NOT NULL DEFAULT 0,
    付款状态 VARCHAR(6) DEFAULT '',
    收款人姓名 VARCHAR(8),
    收款人代码 VARCHAR(6),
    出品时间 VARCHAR(8),
    出品人姓名 VARCHAR(8),
    出品人代码 VARCHAR(6),
    传菜人姓名 VARCHAR(8),
    传菜人代码 VARCHAR(6),
    取消人姓名 VARCHAR(8),
    取消原因 VARCHAR(200),
    取消人代码 VARCHAR(6),
    备注 VARCHAR(100),
    启用计入最低消费 SMALLINT NOT NULL DEFAULT 0,
    启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    退品原ID BIGINT,
    会员卡编号 VARCHAR(6)
);

CREATE TABLE T_历史消费明细库 (
    ID BIGINT NOT NULL PRIMARY KEY,
    帐单号 VARCHAR(15),
    日期 TEXT,
    落单序号 BIGINT,
    明细号 VARCHAR(10) DEFAULT '',
    房台代码 VARCHAR(6),
    房台名称 VARCHAR(20),
    菜品代码 VARCHAR(4),
    菜品名称 VARCHAR(40),
    单位 VARCHAR(8),
    菜类代码 VARCHAR(2),
    单价 NUMERIC(14,2) DEFAULT 0,
    数量 INTEGER DEFAULT 0,
    金额 NUMERIC(14,2) DEFAULT 0,
    提赠方式代码 SMALLINT NOT NULL DEFAULT 0,
    提赠人姓名 VARCHAR(8) DEFAULT '',
    提赠人代码 VARCHAR(6) DEFAULT '',
    点菜人姓名 VARCHAR(8),
    点菜人代码 VARCHAR(6),
    落单时间 VARCHAR(8),
    出品要求 VARCHAR(50),
    现卖否 SMALLINT NOT NULL DEFAULT 0,
    确认出品否 SMALLINT NOT NULL DEFAULT 0,
    出品状态 VARCHAR(6) DEFAULT '',
    出品部门代码 VARCHAR(6),
    取消单否 SMALLINT NOT NULL DEFAULT 0,
    付款状态 VARCHAR(6) DEFAULT '',
    收款人姓名 VARCHAR(8),
    收款人代码 VARCHAR(6),
    出品时间 VARCHAR(8),
    出品人姓名 VARCHAR(8),
    出品人代码 VARCHAR(6),
    传菜人姓名 VARCHAR(8),
    传菜人代码 VARCHAR(6),
    取消人姓名 VARCHAR(8),
    取消原因 VARCHAR(200),
    取消人代码 VARCHAR(6),
    备注 VARCHAR(100),
    启用计入最低消费 SMALLINT NOT NULL DEFAULT 0,
    启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    退品原ID BIGINT,
    会员卡编号 VARCHAR(6),
    查询日期 VARCHAR(10)
);

-- Set-meal members chosen just before a set meal is ordered.
CREATE TABLE T_备落单套餐成员明细 (
    ID {{ID}},
    帐单号 VARCHAR(15),
    套餐方案代码 VARCHAR(2),
    菜品代码 VARCHAR(4),
    数量 INTEGER DEFAULT 0
);

-- One-row counters.
CREATE TABLE T_最大落单序号 (
    落单序号 BIGINT NOT NULL DEFAULT 0
);

CREATE TABLE T_最大帐单号 (
    帐单序号 BIGINT NOT NULL DEFAULT 0
);

-- 操作类型: 转台, 并台 or 互换
CREATE TABLE T_转并台日志 (
    ID {{ID}},
    日期 TEXT,
    操作类型 VARCHAR(8),
    源房台代码 VARCHAR(6),
    源房台名称 VARCHAR(20),
    源房台区域 VARCHAR(20),
    源房台类型 VARCHAR(20),
    目标房台名称 VARCHAR(20),
    目标房台区域 VARCHAR(20),
    目标房台类型 VARCHAR(20),
    操作员姓名 VARCHAR(8)
);

CREATE TABLE T_历史转并台日志 (
    ID BIGINT NOT NULL PRIMARY KEY,
    日期 TEXT,
    操作类型 VARCHAR(8),
    源房台代码 VARCHAR(6),
    源房台名称 VARCHAR(20),
    源房台区域 VARCHAR(20),
    源房台类型 VARCHAR(20),
    目标房台名称 VARCHAR(20),
    目标房台区域 VARCHAR(20),
    目标房台类型 VARCHAR(20),
    操作员姓名 VARCHAR(8),
    查询日期 VARCHAR(10)
);

-- ===========================================================================
-- Menu
-- ===========================================================================

-- Items, and one mirror row per set meal under the set meal's item code.
CREATE TABLE T_菜品库 (
    菜品代码 VARCHAR(4) PRIMARY KEY,
    菜类代码 VARCHAR(2),
    菜品名称 VARCHAR(40),
    拼音 VARCHAR(20),
    单位 VARCHAR(8),
    出品部门代码 VARCHAR(6),
    跟随房台出品设置 VARCHAR(1) DEFAULT '',
    包房单价1 NUMERIC(14,2) DEFAULT 0,
    包房单价2 NUMERIC(14,2) DEFAULT 0,
    包房单价3 NUMERIC(14,2) DEFAULT 0,
    大厅单价1 NUMERIC(14,2) DEFAULT 0,
    大厅单价2 NUMERIC(14,2) DEFAULT 0,
    大厅单价3 NUMERIC(14,2) DEFAULT 0,
    会员单价 NUMERIC(14,2) DEFAULT 0,
    提成金额 NUMERIC(14,2) DEFAULT 0,
    成本 NUMERIC(14,2),
    启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    启用允许赠送 SMALLINT NOT NULL DEFAULT 0,
    启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    启用计入最低消费 SMALLINT NOT NULL DEFAULT 0,
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    启用分单打印 SMALLINT NOT NULL DEFAULT 0
);

CREATE TABLE T_菜类库 (
    菜类代码 VARCHAR(3) PRIMARY KEY,
    菜类名称 VARCHAR(20),
    菜类统计代码 VARCHAR(2),
    出品部门代码 VARCHAR(6),
    启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    启用计入最低消费 SMALLINT NOT NULL DEFAULT 0
);

CREATE TABLE T_菜类统计分类 (
    统计代码 VARCHAR(2) PRIMARY KEY,
    统计名称 VARCHAR(20)
);

CREATE TABLE T_出品部门 (
    部门代码 VARCHAR(6) PRIMARY KEY,
    部门名称 VARCHAR(20)
);

-- Production ticket numbers per department and business day.
CREATE TABLE T_最大出品单号 (
    部门代码 VARCHAR(6) PRIMARY KEY,
    营业日期 VARCHAR(10),
    当前单号 INTEGER NOT NULL DEFAULT 0
);

-- 执行单价: 单价1 to 单价3. 房台模式: 0 instant-pay tables, 1 private rooms.
-- 星期几列表: "1;2;3;4;5;6;7;" with 1 = Monday.
CREATE TABLE T_时段单价表 (
    ID {{ID}},
    开始时间 VARCHAR(8),
    截止时间 VARCHAR(8),
    星期几列表 VARCHAR(14),
    执行单价 VARCHAR(4),
    房台模式 SMALLINT DEFAULT 0,
    启用状态 SMALLINT NOT NULL DEFAULT 0
);

CREATE TABLE T_套餐方案 (
    套餐方案代码 VARCHAR(2) PRIMARY KEY,
    菜类代码 VARCHAR(2),
    菜品代码 VARCHAR(4) UNIQUE,
    菜品名称 VARCHAR(40),
    拼音 VARCHAR(20),
    单位 VARCHAR(8),
    包房单价1 NUMERIC(14,2) DEFAULT 0,
    包房单价2 NUMERIC(14,2) DEFAULT 0,
    包房单价3 NUMERIC(14,2) DEFAULT 0,
    大厅单价1 NUMERIC(14,2) DEFAULT 0,
    大厅单价2 NUMERIC(14,2) DEFAULT 0,
    大厅单价3 NUMERIC(14,2) DEFAULT 0,
    会员单价 NUMERIC(14,2) DEFAULT 0,
    提成金额 NUMERIC(14,2) DEFAULT 0,
    成本 NUMERIC(14,2) DEFAULT 0,
    套餐成员限制数量 INTEGER DEFAULT 0,
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    启用允许赠送 SMALLINT NOT NULL DEFAULT 0,
    启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    启用计入最低消费 SMALLINT NOT NULL DEFAULT 0,
    出品部门代码 VARCHAR(6),
    跟随房台出品设置 VARCHAR(1) DEFAULT ''
);

CREATE TABLE T_套餐成员明细 (
    ID {{ID}},
    套餐方案代码 VARCHAR(2),
    菜品代码 VARCHAR(4),
    菜品名称 VARCHAR(40),
    单位 VARCHAR(8),
    数量 INTEGER DEFAULT 1,
    启用落单必点 SMALLINT NOT NULL DEFAULT 0
);

CREATE TABLE T_自动落单方案 (
    自动落单方案代码 VARCHAR(2) PRIMARY KEY,
    自动落单方案名称 VARCHAR(20)
);

CREATE TABLE T_自动落单项明细 (
    ID {{ID}},
    自动落单方案代码 VARCHAR(2),
    菜品代码 VARCHAR(4),
    菜品名称 VARCHAR(40),
    单位 VARCHAR(8),
    数量 INTEGER DEFAULT 1,
    提赠方式代码 SMALLINT NOT NULL DEFAULT 0,
    提赠人姓名 VARCHAR(8),
    提赠人代码 VARCHAR(6)
);

CREATE TABLE T_提赠方式代码描述 (
    提赠方式代码 SMALLINT PRIMARY KEY,
    提赠方式描述 VARCHAR(8)
);

-- Consumption gift promotions: periods and their conditions.
CREATE TABLE T_消费赠送时间段 (
    代码 VARCHAR(3) PRIMARY KEY,
    开始时间 VARCHAR(8),
    截止时间 VARCHAR(8),
    启用允许即付款 SMALLINT NOT NULL DEFAULT 0
);

CREATE TABLE T_消费赠送条件 (
    ID {{ID}},
    代码 VARCHAR(3),
    菜品代码 VARCHAR(4),
    菜品名称 VARCHAR(40),
    消费数量 INTEGER DEFAULT 0,
    赠送菜品代码 VARCHAR(4),
    赠送菜品名称 VARCHAR(40),
    赠送数量 INTEGER DEFAULT 0,
    赠送人姓名 VARCHAR(8),
    赠送人代码 VARCHAR(6)
);

-- ===========================================================================
-- Money and parameters
-- ===========================================================================

-- Codes 00 to 07 belong to the system and cannot be deleted.
CREATE TABLE T_付款方式 (
    付款方式代码 VARCHAR(2) PRIMARY KEY,
    付款方式名称 VARCHAR(20) UNIQUE,
    统计分类代码 VARCHAR(3)
);

CREATE TABLE T_汇率 (
    币种 VARCHAR(10) PRIMARY KEY,
    汇率 NUMERIC(9,4) NOT NULL DEFAULT 1 CHECK (汇率 > 0)
);

CREATE TABLE T_记帐客户 (
    客户代码 VARCHAR(6) PRIMARY KEY,
    客户名称 VARCHAR(40)
);

-- The single row of business parameters (ID = 1).
CREATE TABLE T_经营参数 (
    ID SMALLINT PRIMARY KEY CHECK (ID = 1),
    场收名称 VARCHAR(40) DEFAULT '',
    场收订座电话 VARCHAR(20) DEFAULT '',
    本公司消费折扣限制 NUMERIC(9,4) DEFAULT 100,
    最低折扣限制 INTEGER DEFAULT 0,
    打印结帐方式 SMALLINT DEFAULT 0,
    菜品单价执行模式 SMALLINT DEFAULT 0,
    大厅菜品执行单价 SMALLINT DEFAULT 1,
    包房菜品执行单价 SMALLINT DEFAULT 1,
    赠送额有效期限 SMALLINT DEFAULT 0,
    提成额计算方式 SMALLINT DEFAULT 0,
    税率 NUMERIC(9,4),
    即付款流程模式 SMALLINT DEFAULT 0,
    结帐后房台状态 SMALLINT DEFAULT 8,
    启用开台后自动落单 SMALLINT NOT NULL DEFAULT 0,
    启用二次开台 SMALLINT NOT NULL DEFAULT 0,
    消费赠送执行方式 SMALLINT DEFAULT 0,
    赠送限额方式 SMALLINT DEFAULT 0,
    房台封顶消费限制方案 SMALLINT DEFAULT 0,
    启用应收与实收差额限制 SMALLINT NOT NULL DEFAULT 0,
    实收与应收差额限制金额 INTEGER NOT NULL DEFAULT 0,
    启用修改明细 SMALLINT NOT NULL DEFAULT 0,
    启用取消明细 SMALLINT NOT NULL DEFAULT 0,
    启用收银打印即付款收款小票 SMALLINT NOT NULL DEFAULT 0,
    启用即付款清台必打帐单 SMALLINT NOT NULL DEFAULT 0,
    退台限时 INTEGER DEFAULT 0,
    启用短信平台 SMALLINT NOT NULL DEFAULT 0,
    最低消费计算方式 SMALLINT DEFAULT 0,
    满最低消费打折方案 SMALLINT DEFAULT 0,
    不满最低消费打折方案 SMALLINT DEFAULT 0,
    最低消费_启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    房台费_启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    房台费_启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    房台费_启用入最低消费 SMALLINT NOT NULL DEFAULT 0,
    启用开台后收取台房费 SMALLINT NOT NULL DEFAULT 0,
    服务费率 NUMERIC(9,4) DEFAULT 0,
    服务费_启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    服务费_启用入最低消费 SMALLINT NOT NULL DEFAULT 0,
    节目费计算方式 SMALLINT DEFAULT 0,
    节目费_启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    节目费_启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    节目费_启用入最低消费 SMALLINT NOT NULL DEFAULT 0,
    小时费_启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    小时费_启用收取服务费 SMALLINT NOT NULL DEFAULT 0,
    小时费_启用入最低消费 SMALLINT NOT NULL DEFAULT 0,
    小时费_第一个钟折扣率 NUMERIC(9,4) DEFAULT 100,
    小时费_第二个钟折扣率 NUMERIC(9,4) DEFAULT 100,
    小时费_第三个钟折扣率 NUMERIC(9,4) DEFAULT 100,
    启用会员卡单一房台消费限制 SMALLINT NOT NULL DEFAULT 0,
    启用收银赠送需权限卡 SMALLINT NOT NULL DEFAULT 0,
    启用收银退品需权限卡 SMALLINT NOT NULL DEFAULT 0,
    启用咨客修改预订资料需权限卡 SMALLINT NOT NULL DEFAULT 0,
    启用即付款收银退品打印小票 SMALLINT NOT NULL DEFAULT 0,
    启用落单后即付款限制 SMALLINT NOT NULL DEFAULT 0,
    启用即付款房台绑定收银 SMALLINT NOT NULL DEFAULT 0,
    当前营业日期 VARCHAR(10) DEFAULT ''
);

-- ===========================================================================
-- Operators. Every operator table has 员工代码, 员工姓名, 密码 (a salted
-- digest, '' = no password set), 启用状态 and 头像代码.
-- ===========================================================================

-- Order clerks and food runners.
CREATE TABLE T_点单员 (
    员工代码 VARCHAR(6) PRIMARY KEY,
    员工姓名 VARCHAR(8),
    密码 VARCHAR(128) NOT NULL DEFAULT '',
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    头像代码 SMALLINT DEFAULT 0,
    启用包房点菜 SMALLINT NOT NULL DEFAULT 0,
    启用大堂点菜 SMALLINT NOT NULL DEFAULT 0,
    启用传菜 SMALLINT NOT NULL DEFAULT 0,
    启用开台 SMALLINT NOT NULL DEFAULT 0,
    启用预订房台 SMALLINT NOT NULL DEFAULT 0,
    落单金额上限 NUMERIC(14,2) DEFAULT 0,
    当前落单金额 NUMERIC(14,2) NOT NULL DEFAULT 0,
    累计点菜金额 NUMERIC(14,2) DEFAULT 0,
    cardserial VARCHAR(10)
);

CREATE TABLE T_收银员 (
    员工代码 VARCHAR(6) PRIMARY KEY,
    员工姓名 VARCHAR(8),
    密码 VARCHAR(128) NOT NULL DEFAULT '',
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    头像代码 SMALLINT DEFAULT 0,
    启用允许开台 SMALLINT NOT NULL DEFAULT 0,
    启用允许二次开台 SMALLINT NOT NULL DEFAULT 0,
    启用允许转并台 SMALLINT NOT NULL DEFAULT 0,
    启用允许修改明细 SMALLINT NOT NULL DEFAULT 0,
    启用允许修改帐单 SMALLINT NOT NULL DEFAULT 0,
    启用允许废单 SMALLINT NOT NULL DEFAULT 0,
    启用允许补单 SMALLINT NOT NULL DEFAULT 0,
    启用允许点单 SMALLINT NOT NULL DEFAULT 0,
    启用允许会员业务 SMALLINT NOT NULL DEFAULT 0,
    启用允许会员卡充值 SMALLINT NOT NULL DEFAULT 0,
    启用公关管理 SMALLINT NOT NULL DEFAULT 0
);

-- Reception hosts.
CREATE TABLE T_咨客员 (
    员工代码 VARCHAR(6) PRIMARY KEY,
    员工姓名 VARCHAR(8),
    密码 VARCHAR(128) NOT NULL DEFAULT '',
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    头像代码 SMALLINT DEFAULT 0,
    启用允许开台 SMALLINT NOT NULL DEFAULT 0,
    启用允许转并台 SMALLINT NOT NULL DEFAULT 0,
    启用允许预订登记 SMALLINT NOT NULL DEFAULT 0,
    启用允许删除预订登记 SMALLINT NOT NULL DEFAULT 0,
    启用允许修改订位人 SMALLINT NOT NULL DEFAULT 0,
    启用允许置空台 SMALLINT NOT NULL DEFAULT 0,
    启用允许二次开台 SMALLINT NOT NULL DEFAULT 0
);

-- Production staff.
CREATE TABLE T_出品员 (
    员工代码 VARCHAR(6) PRIMARY KEY,
    员工姓名 VARCHAR(8),
    密码 VARCHAR(128) NOT NULL DEFAULT '',
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    头像代码 SMALLINT DEFAULT 0,
    所属出品部门 VARCHAR(6)
);

-- Back-office queriers: one right per menu item of the analysis program.
CREATE TABLE T_后台查询员 (
    员工代码 VARCHAR(6) PRIMARY KEY,
    员工姓名 VARCHAR(8),
    密码 VARCHAR(128) NOT NULL DEFAULT '',
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    头像代码 SMALLINT DEFAULT 0,
    启用营业房态查询 SMALLINT NOT NULL DEFAULT 0,
    启用营业消费状况查询 SMALLINT NOT NULL DEFAULT 0,
    启用营业即时信息查询 SMALLINT NOT NULL DEFAULT 0,
    启用帐单查询 SMALLINT NOT NULL DEFAULT 0,
    启用营业汇总 SMALLINT NOT NULL DEFAULT 0,
    启用营业明细 SMALLINT NOT NULL DEFAULT 0,
    启用勘误查询 SMALLINT NOT NULL DEFAULT 0,
    启用提成查询 SMALLINT NOT NULL DEFAULT 0,
    启用员工业绩 SMALLINT NOT NULL DEFAULT 0,
    启用出品查询 SMALLINT NOT NULL DEFAULT 0,
    启用赠送打折查询 SMALLINT NOT NULL DEFAULT 0,
    启用订位查询 SMALLINT NOT NULL DEFAULT 0,
    启用补单查询 SMALLINT NOT NULL DEFAULT 0,
    启用取消单查询 SMALLINT NOT NULL DEFAULT 0,
    启用退品查询 SMALLINT NOT NULL DEFAULT 0,
    "启用转/并台查询" SMALLINT NOT NULL DEFAULT 0,
    启用会员卡消费查询 SMALLINT NOT NULL DEFAULT 0,
    "启用签单/记帐/公司数/查询" SMALLINT NOT NULL DEFAULT 0,
    启用公关业务查询 SMALLINT NOT NULL DEFAULT 0,
    启用数据库维护 SMALLINT NOT NULL DEFAULT 0
);

CREATE TABLE T_系统管理员 (
    员工代码 VARCHAR(6) PRIMARY KEY,
    员工姓名 VARCHAR(8),
    密码 VARCHAR(128) NOT NULL DEFAULT '',
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    头像代码 SMALLINT DEFAULT 0,
    启用系统设置 SMALLINT NOT NULL DEFAULT 0
);

-- Senior managers: discounts, gifts, signing, charging, bookings.
CREATE TABLE T_高级经营权限人 (
    员工代码 VARCHAR(6) PRIMARY KEY,
    员工姓名 VARCHAR(8),
    IC卡编号 VARCHAR(20),
    密码 VARCHAR(128) NOT NULL DEFAULT '',
    手机号 VARCHAR(20),
    启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    最低打折率 INTEGER DEFAULT 0,
    最高打折额 NUMERIC(14,2) DEFAULT 0,
    已打折金额 NUMERIC(14,2) NOT NULL DEFAULT 0,
    启用允许赠送 SMALLINT NOT NULL DEFAULT 0,
    最高赠送额 NUMERIC(14,2) DEFAULT 0,
    已赠送金额 NUMERIC(14,2) NOT NULL DEFAULT 0,
    最高赠送次数 INTEGER DEFAULT 0,
    赠送限额率 NUMERIC(9,4) DEFAULT 0,
    自动开退台方案代码 VARCHAR(2),
    自动落单方案代码 VARCHAR(2),
    启用允许签单 SMALLINT NOT NULL DEFAULT 0,
    启用允许公司数 SMALLINT NOT NULL DEFAULT 0,
    启用允许订位 SMALLINT NOT NULL DEFAULT 0,
    启用允许退品 SMALLINT NOT NULL DEFAULT 0,
    启用允许记帐 SMALLINT NOT NULL DEFAULT 0,
    启用短信回复 SMALLINT NOT NULL DEFAULT 0,
    启用接收即时短信 SMALLINT NOT NULL DEFAULT 0,
    启用允许取消单 SMALLINT NOT NULL DEFAULT 0,
    启用允许积分兑换 SMALLINT NOT NULL DEFAULT 0,
    启用允许会员卡充负值 SMALLINT NOT NULL DEFAULT 0,
    启用允许修改付款方式 SMALLINT NOT NULL DEFAULT 0,
    启用允许会员卡多房台支付 SMALLINT NOT NULL DEFAULT 0,
    启用公关业务经理 SMALLINT NOT NULL DEFAULT 0,
    公关业务组代码 VARCHAR(6),
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    cardserial VARCHAR(10),
    已签单金额 NUMERIC(14,2) NOT NULL DEFAULT 0,
    已记帐金额 NUMERIC(14,2) NOT NULL DEFAULT 0
);

-- Items a giver may give, with the quantity still giftable.
CREATE TABLE T_赠送人可赠菜品库 (
    赠送人代码 VARCHAR(6) NOT NULL,
    菜品代码 VARCHAR(4) NOT NULL,
    限制数量 INTEGER DEFAULT 0,
    可赠数量 INTEGER DEFAULT 0,
    PRIMARY KEY (赠送人代码, 菜品代码)
);

CREATE TABLE T_赠送方案 (
    赠送方案代码 VARCHAR(2) PRIMARY KEY,
    赠送方案名称 VARCHAR(20)
);

CREATE TABLE T_赠送方案明细 (
    赠送方案代码 VARCHAR(2) NOT NULL,
    菜品代码 VARCHAR(4) NOT NULL,
    菜品名称 VARCHAR(40),
    单位 VARCHAR(8),
    限制数量 INTEGER DEFAULT 0,
    PRIMARY KEY (赠送方案代码, 菜品代码)
);

CREATE TABLE T_提成权限人 (
    提成人代码 VARCHAR(6) PRIMARY KEY,
    提成人姓名 VARCHAR(8),
    提成部门代码 VARCHAR(6)
);

CREATE TABLE T_提成部门 (
    提成部门代码 VARCHAR(6) PRIMARY KEY,
    提成部门名称 VARCHAR(20),
    启用按月提成 SMALLINT NOT NULL DEFAULT 0
);

-- ===========================================================================
-- Public relations (hostesses)
-- ===========================================================================

CREATE TABLE T_公关业务组 (
    公关业务组代码 VARCHAR(6) PRIMARY KEY,
    公关业务组名称 VARCHAR(20),
    公关业务组描述 VARCHAR(100)
);

CREATE TABLE T_公关卡分类 (
    卡类别代码 VARCHAR(6) PRIMARY KEY,
    卡类别名称 VARCHAR(20),
    扣款额 NUMERIC(14,2) DEFAULT 50
);

CREATE TABLE T_公关业务明细 (
    ID {{ID}},
    日期 TEXT,
    房台名称 VARCHAR(20),
    公关员姓名 VARCHAR(8),
    公关员代码 VARCHAR(6),
    帐单号 VARCHAR(15),
    业务描述 VARCHAR(100)
);

CREATE TABLE T_历史公关业务明细 (
    ID BIGINT NOT NULL PRIMARY KEY,
    日期 TEXT,
    房台名称 VARCHAR(20),
    公关员姓名 VARCHAR(8),
    公关员代码 VARCHAR(6),
    帐单号 VARCHAR(15),
    业务描述 VARCHAR(100),
    查询日期 VARCHAR(10)
);

-- ===========================================================================
-- Member cards
-- ===========================================================================

-- 状态代码: 0 normal (the only state that pays, tops up or stores liquor),
-- 1 and 2 blocked, 3 cancelled.
CREATE TABLE T_会员卡信息 (
    会员卡编号 VARCHAR(6) PRIMARY KEY,
    类别代码 VARCHAR(2),
    类别名称 VARCHAR(20),
    密码 VARCHAR(128) DEFAULT '',
    面值金额 NUMERIC(14,2) DEFAULT 0,
    实收金额 NUMERIC(14,2) DEFAULT 0,
    发卡日期 VARCHAR(10),
    截止日期 VARCHAR(10),
    累计消费金额 NUMERIC(14,2) DEFAULT 0,
    余额 NUMERIC(14,2) DEFAULT 0,
    核对人姓名 VARCHAR(8),
    核对日期 VARCHAR(10),
    启用免房台费 SMALLINT NOT NULL DEFAULT 0,
    启用免节目费 SMALLINT NOT NULL DEFAULT 0,
    启用免服务费 SMALLINT NOT NULL DEFAULT 0,
    启用免最低消费 SMALLINT NOT NULL DEFAULT 0,
    启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    最大透支金额 NUMERIC(14,2) DEFAULT 0,
    折扣率 NUMERIC(9,4) DEFAULT 100,
    状态代码 SMALLINT NOT NULL DEFAULT 0,
    状态描述 VARCHAR(50),
    制卡次数 INTEGER DEFAULT 0,
    积分 INTEGER DEFAULT 0,
    当日消费限制 NUMERIC(14,2) DEFAULT 999999,
    cardserial VARCHAR(10),
    发卡时间 TEXT,
    发卡人姓名 VARCHAR(8)
);

CREATE TABLE T_会员档案 (
    会员卡编号 VARCHAR(6) PRIMARY KEY,
    姓名 VARCHAR(20),
    性别 VARCHAR(4),
    称谓 VARCHAR(8),
    出生日期 VARCHAR(10),
    证件号码 VARCHAR(20),
    城市 VARCHAR(20),
    手机 VARCHAR(20),
    家庭电话 VARCHAR(20),
    家庭传真 VARCHAR(50),
    家庭地址 VARCHAR(100),
    工作单位 VARCHAR(50),
    职务 VARCHAR(20),
    单位地址 VARCHAR(100),
    单位电话 VARCHAR(20),
    单位传真 VARCHAR(20),
    备注 VARCHAR(200)
);

CREATE TABLE T_会员卡分类 (
    类别代码 VARCHAR(2) PRIMARY KEY,
    类别名称 VARCHAR(20),
    面值金额 NUMERIC(14,2) DEFAULT 0,
    最大透支金额 NUMERIC(14,2) DEFAULT 0,
    启用免房台费 SMALLINT NOT NULL DEFAULT 0,
    启用免最低消费 SMALLINT NOT NULL DEFAULT 0,
    启用免服务费 SMALLINT NOT NULL DEFAULT 0,
    启用免节目费 SMALLINT NOT NULL DEFAULT 0,
    启用允许打折 SMALLINT NOT NULL DEFAULT 0,
    折扣率 NUMERIC(9,4) DEFAULT 100
);

-- Top-ups; 查询日期 is the business day of the top-up.
CREATE TABLE T_会员卡充值记录明细 (
    ID {{ID}},
    会员卡编号 VARCHAR(6),
    日期 TEXT,
    充值金额 NUMERIC(14,2) DEFAULT 0,
    存前金额 NUMERIC(14,2) DEFAULT 0,
    存后金额 NUMERIC(14,2) DEFAULT 0,
    增值金额 NUMERIC(14,2) DEFAULT 0,
    实收金额 NUMERIC(14,2) DEFAULT 0,
    操作员姓名 VARCHAR(8),
    操作员代码 VARCHAR(6),
    查询日期 VARCHAR(10)
);

-- Stored liquor, one row per card and item.
CREATE TABLE T_会员卡存酒库 (
    会员卡编号 VARCHAR(6) NOT NULL,
    菜品代码 VARCHAR(4) NOT NULL,
    菜品名称 VARCHAR(40),
    单位 VARCHAR(8),
    数量 INTEGER NOT NULL DEFAULT 0,
    存酒日期 VARCHAR(10),
    过期日期 VARCHAR(10),
    PRIMARY KEY (会员卡编号, 菜品代码)
);

-- Deposits and withdrawals. The first thirteen columns keep their order,
-- the surrogate key comes last.
CREATE TABLE T_会员卡存取酒记录明细 (
    会员卡编号 VARCHAR(6),
    操作时间 TEXT,
    帐单号 VARCHAR(15),
    操作来源 VARCHAR(8),
    房台名称 VARCHAR(20),
    菜品名称 VARCHAR(40),
    菜品代码 VARCHAR(4),
    取出数量 INTEGER DEFAULT 0,
    存入数量 INTEGER DEFAULT 0,
    单位 VARCHAR(8),
    操作员姓名 VARCHAR(8),
    操作员代码 VARCHAR(6),
    证明人 VARCHAR(8),
    ID {{ID}}
);

CREATE TABLE T_会员卡取酒记录 (
    会员卡编号 VARCHAR(6),
    取酒日期 TEXT,
    酒品名称 VARCHAR(40),
    房台名称 VARCHAR(20),
    数量 INTEGER DEFAULT 0,
    单位 VARCHAR(8),
    操作员姓名 VARCHAR(8),
    证明人 VARCHAR(8)
);

-- ===========================================================================
-- Reservations and walk-outs
-- ===========================================================================

-- 预订服务号: "S" + yyMMdd + 7-digit counter. 排房状态: 1 room assigned.
-- 自动开退台类型: 0 none, 1 open, 2 cancel.
CREATE TABLE T_预订事务 (
    预订服务号 VARCHAR(14) PRIMARY KEY,
    受理日期 TEXT,
    预留日期 TEXT,
    查询日期 VARCHAR(10),
    客户姓名 VARCHAR(20),
    称谓 VARCHAR(4),
    客源 VARCHAR(8),
    人数 INTEGER DEFAULT 0,
    订金 NUMERIC(14,2) DEFAULT 0,
    电话 VARCHAR(20),
    手机 VARCHAR(20),
    传真 VARCHAR(20),
    车牌号码 VARCHAR(20),
    预留停车位 VARCHAR(20),
    备注 VARCHAR(200),
    预订房台类型 VARCHAR(20),
    预订房台区域 VARCHAR(20),
    预订房台代码 VARCHAR(6) DEFAULT '',
    预订房台名称 VARCHAR(20) DEFAULT '',
    排房状态 SMALLINT NOT NULL DEFAULT 0,
    订位人代码 VARCHAR(6),
    订位人姓名 VARCHAR(8),
    启用会员预订 SMALLINT NOT NULL DEFAULT 0,
    会员卡编号 VARCHAR(6),
    自动开退台类型 SMALLINT DEFAULT 0,
    自动开退台时间 TEXT,
    预订受理否 SMALLINT NOT NULL DEFAULT 0,
    取消预订否 SMALLINT NOT NULL DEFAULT 0,
    取消预订日期 TEXT,
    取消预订原因 VARCHAR(100),
    操作员代码 VARCHAR(6),
    操作员姓名 VARCHAR(8)
);

CREATE TABLE T_最大预订服务号 (
    预订服务号 VARCHAR(14) NOT NULL
);

CREATE TABLE T_走客登记明细 (
    ID {{ID}},
    登记日期 TEXT,
    走客时间 TEXT,
    查询日期 VARCHAR(10),
    客户名称 VARCHAR(20),
    走客人数 INTEGER DEFAULT 1,
    房台代码 VARCHAR(6) DEFAULT '',
    房台名称 VARCHAR(20) DEFAULT '',
    走客原因 VARCHAR(200),
    客户需求 VARCHAR(200),
    操作员代码 VARCHAR(6),
    操作员姓名 VARCHAR(8)
);

-- ===========================================================================
-- Reports and shared work tables
-- ===========================================================================

-- One row per closed business day and room area, plus the total row that the
-- business summary inserts by position: the column order is part of the format.
CREATE TABLE T_历史日营业汇总统计表 (
    查询日期 VARCHAR(10),
    房台区域描述 VARCHAR(20),
    开台次数 INTEGER DEFAULT 0,
    消费人数 INTEGER DEFAULT 0,
    赠送合计 NUMERIC(14,2) DEFAULT 0,
    折扣合计 NUMERIC(14,2) DEFAULT 0,
    菜类消费金额 NUMERIC(14,2) DEFAULT 0,
    房台费合计 NUMERIC(14,2) DEFAULT 0,
    小时费合计 NUMERIC(14,2) DEFAULT 0,
    节目费合计 NUMERIC(14,2) DEFAULT 0,
    服务费合计 NUMERIC(14,2) DEFAULT 0,
    现金合计 NUMERIC(14,2) DEFAULT 0,
    信用卡合计 NUMERIC(14,2) DEFAULT 0,
    会员卡 NUMERIC(14,2) DEFAULT 0,
    签单合计 NUMERIC(14,2) DEFAULT 0,
    记帐合计 NUMERIC(14,2) DEFAULT 0,
    公司数合计 NUMERIC(14,2) DEFAULT 0,
    跑单合计 NUMERIC(14,2) DEFAULT 0,
    应收合计 NUMERIC(14,2) DEFAULT 0,
    实收合计 NUMERIC(14,2) DEFAULT 0
);

-- Cashier's day report, rebuilt by each report; 站点 keeps stations apart.
CREATE TABLE T_包房营业日报表 (
    帐单号 VARCHAR(15),
    房台名称 VARCHAR(20),
    收银员姓名 VARCHAR(8),
    订位人姓名 VARCHAR(8),
    折扣率 INTEGER,
    折扣金额 NUMERIC(14,2) DEFAULT 0,
    赠送金额 NUMERIC(14,2) DEFAULT 0,
    实收金额 NUMERIC(14,2) DEFAULT 0,
    应收金额 NUMERIC(14,2) DEFAULT 0,
    最低消费 NUMERIC(14,2) DEFAULT 0,
    凭证号 VARCHAR(100),
    核准人 VARCHAR(8),
    现金 NUMERIC(14,2) DEFAULT 0,
    信用卡 NUMERIC(14,2) DEFAULT 0,
    支票 NUMERIC(14,2) DEFAULT 0,
    现金支票 NUMERIC(14,2) DEFAULT 0,
    会员卡 NUMERIC(14,2) DEFAULT 0,
    签单 NUMERIC(14,2) DEFAULT 0,
    记帐 NUMERIC(14,2) DEFAULT 0,
    公司数 NUMERIC(14,2) DEFAULT 0,
    跑单 NUMERIC(14,2) DEFAULT 0,
    挂账 NUMERIC(14,2) DEFAULT 0,
    站点 VARCHAR(64)
);

-- Production station's daily output report; 部门代码 keeps departments apart.
-- ID is empty on the total row.
CREATE TABLE T_出品日汇总报表 (
    ID INTEGER,
    菜品代码 VARCHAR(4),
    菜品名称 VARCHAR(40),
    单位 VARCHAR(8),
    买单数 INTEGER DEFAULT 0,
    赠送数 INTEGER DEFAULT 0,
    取消数 INTEGER DEFAULT 0,
    合计 INTEGER DEFAULT 0,
    部门代码 VARCHAR(6)
);

-- Back office's production summary; 序号 keeps the order rows were added in.
CREATE TABLE T_出品汇总查询 (
    序号 {{ID}},
    菜类名称 VARCHAR(40),
    菜品名称 VARCHAR(40),
    单位 VARCHAR(8),
    买单数 INTEGER DEFAULT 0,
    赠送数 INTEGER DEFAULT 0,
    合计数 INTEGER DEFAULT 0,
    成本 INTEGER,
    出品金额 NUMERIC(14,2) DEFAULT 0,
    站点 VARCHAR(64)
);

-- Card printer template: 横向打印, 左边距, 上边距, 打印内容 (lines separated by "$$").
CREATE TABLE 打印参数表 (
    参数 VARCHAR(20) PRIMARY KEY,
    取值 TEXT
);

-- ===========================================================================
-- System tables
-- ===========================================================================

-- Workstations and the UDP port on which each receives station messages.
CREATE TABLE S_系统客户端 (
    主机名 VARCHAR(64) PRIMARY KEY,
    系统交互端口号 INTEGER DEFAULT 0,
    短信端口号 INTEGER DEFAULT 0,
    IP地址 VARCHAR(45)
);

CREATE TABLE S_系统操作日志 (
    ID {{ID}},
    员工代码 VARCHAR(6),
    员工姓名 VARCHAR(8),
    操作时间 TEXT,
    操作类型 VARCHAR(20),
    操作描述 VARCHAR(254)
);

CREATE TABLE S_历史系统操作日志 (
    ID BIGINT NOT NULL PRIMARY KEY,
    员工代码 VARCHAR(6),
    员工姓名 VARCHAR(8),
    操作时间 TEXT,
    操作类型 VARCHAR(20),
    操作描述 VARCHAR(254),
    查询日期 VARCHAR(10)
);

CREATE TABLE S_TempTable (
    Field1 VARCHAR(10)
);

CREATE TABLE S_部门库 (
    部门代码 VARCHAR(6) PRIMARY KEY,
    部门名称 VARCHAR(20)
);

CREATE TABLE S_职务分类 (
    部门代码 VARCHAR(6) NOT NULL,
    职务名称 VARCHAR(20) NOT NULL,
    PRIMARY KEY (部门代码, 职务名称)
);

-- Identity-card regions: BM the first six digits, DQ the region.
CREATE TABLE S_SFZ (
    BM VARCHAR(6) PRIMARY KEY,
    DQ VARCHAR(40)
);

CREATE TABLE S_最大员工代码 (
    员工代码 VARCHAR(6) NOT NULL
);

-- ===========================================================================
-- Personnel
-- ===========================================================================

CREATE TABLE E_人事管理员 (
    员工代码 VARCHAR(6) PRIMARY KEY,
    员工姓名 VARCHAR(8),
    密码 VARCHAR(128) NOT NULL DEFAULT '',
    启用状态 SMALLINT NOT NULL DEFAULT 0,
    头像代码 SMALLINT DEFAULT 0,
    启用允许建立应聘档案 SMALLINT NOT NULL DEFAULT 0,
    启用允许录用考核 SMALLINT NOT NULL DEFAULT 0,
    启用允许建立人事档案 SMALLINT NOT NULL DEFAULT 0,
    启用允许人事变动 SMALLINT NOT NULL DEFAULT 0,
    启用允许考核奖惩 SMALLINT NOT NULL DEFAULT 0,
    启用允许人事审核 SMALLINT NOT NULL DEFAULT 0,
    启用允许人事考勤 SMALLINT NOT NULL DEFAULT 0
);

-- Applicant files: "YP" + yyMMdd + 4 digits.
CREATE TABLE E_应聘档案 (
    应聘建档编号 VARCHAR(12) PRIMARY KEY,
    应聘日期 VARCHAR(10),
    姓名 VARCHAR(20),
    姓名拼音 VARCHAR(10),
    应聘受理否 SMALLINT NOT NULL DEFAULT 0,
    应聘部门 VARCHAR(20),
    应聘职务 VARCHAR(20),
    期望工资 NUMERIC(14,2) DEFAULT 0,
    性别 VARCHAR(4),
    出生日期 VARCHAR(10),
    民族 VARCHAR(20),
    身份证号码 VARCHAR(20),
    户口所在地 VARCHAR(100),
    联系地址 VARCHAR(100),
    联系电话 VARCHAR(20),
    邮编 VARCHAR(10),
    电子邮件 VARCHAR(50),
    入团否 SMALLINT NOT NULL DEFAULT 0,
    入党否 SMALLINT NOT NULL DEFAULT 0,
    宗教信仰 VARCHAR(20),
    学历 VARCHAR(20),
    毕业院校 VARCHAR(50),
    毕业时间 VARCHAR(10),
    所学专业 VARCHAR(50),
    参加工作时间 VARCHAR(10),
    身高 VARCHAR(8),
    体重 VARCHAR(8),
    血型 VARCHAR(8),
    性格特征 VARCHAR(50),
    外语技能种类 VARCHAR(20),
    外语能力 VARCHAR(20),
    计算机应用能力 VARCHAR(20),
    个人简历 TEXT
);

CREATE TABLE E_录用考核 (
    ID {{ID}},
    应聘建档编号 VARCHAR(12),
    姓名 VARCHAR(20),
    姓名拼音 VARCHAR(10),
    考核日期 VARCHAR(10),
    审核人姓名 VARCHAR(8),
    备注 VARCHAR(200),
    考核项目数 INTEGER DEFAULT 0,
    考核项目总分 INTEGER DEFAULT 0,
    考核项目平均分 INTEGER DEFAULT 0,
    考核通过否 SMALLINT NOT NULL DEFAULT 0,
    人事建档否 SMALLINT NOT NULL DEFAULT 0
);

-- Assessment items are linked to the applicant, not to one assessment.
CREATE TABLE E_录用考核项目明细 (
    ID {{ID}},
    应聘建档编号 VARCHAR(12),
    考核项目 VARCHAR(20),
    考核分数 INTEGER DEFAULT 0,
    考核人姓名 VARCHAR(8),
    备注 VARCHAR(200)
);

-- Personnel files: "RS" + yyMMdd + 4 digits. 人事状态代码: 1 new ... 5 departed.
CREATE TABLE E_人事档案 (
    人事档案编号 VARCHAR(12) PRIMARY KEY,
    员工代码 VARCHAR(6) UNIQUE,
    员工姓名 VARCHAR(8),
    姓名拼音 VARCHAR(10),
    应聘建档编号 VARCHAR(12) DEFAULT '',
    人事状态代码 SMALLINT DEFAULT 1,
    部门名称 VARCHAR(20),
    职务 VARCHAR(20),
    基本工资 NUMERIC(14,2) DEFAULT 0,
    建档日期 TEXT,
    录用日期 VARCHAR(10),
    操作员姓名 VARCHAR(8),
    操作员代码 VARCHAR(6),
    性别 VARCHAR(4),
    出生日期 VARCHAR(10),
    民族 VARCHAR(20),
    身份证号码 VARCHAR(20),
    户口所在地 VARCHAR(100),
    联系地址 VARCHAR(100),
    联系电话 VARCHAR(20),
    邮编 VARCHAR(10),
    电子邮件 VARCHAR(50),
    入团否 SMALLINT NOT NULL DEFAULT 0,
    入党否 SMALLINT NOT NULL DEFAULT 0,
    宗教信仰 VARCHAR(20),
    学历 VARCHAR(20),
    毕业院校 VARCHAR(50),
    毕业时间 VARCHAR(10),
    所学专业 VARCHAR(50),
    参加工作时间 VARCHAR(10),
    身高 VARCHAR(8),
    体重 VARCHAR(8),
    血型 VARCHAR(8),
    性格特征 VARCHAR(50),
    外语技能种类 VARCHAR(20),
    外语能力 VARCHAR(20),
    计算机应用能力 VARCHAR(20),
    担保人姓名 VARCHAR(20),
    担保人关系 VARCHAR(20),
    担保人电话 VARCHAR(20),
    保险编号 VARCHAR(30),
    保险类型 VARCHAR(20),
    投保日期 VARCHAR(10),
    退保日期 VARCHAR(10),
    合同编号 VARCHAR(30),
    合同生效日期 VARCHAR(10),
    合同终止日期 VARCHAR(10),
    照片 {{BLOB}},
    个人简历 TEXT,
    备注 TEXT,
    是否持IC卡 SMALLINT NOT NULL DEFAULT 0
);

-- 人事状态颜色: a whole-number colour (R + G*256 + B*65536) as text.
CREATE TABLE E_人事状态 (
    人事状态代码 SMALLINT PRIMARY KEY,
    人事状态描述 VARCHAR(20),
    人事状态颜色 VARCHAR(10)
);

CREATE TABLE E_人事岗位职务变动明细 (
    ID {{ID}},
    人事档案编号 VARCHAR(12),
    员工姓名 VARCHAR(8),
    员工代码 VARCHAR(6),
    姓名拼音 VARCHAR(10),
    登记日期 VARCHAR(10),
    执行日期 VARCHAR(10),
    变动类型 VARCHAR(20),
    变动原因 VARCHAR(200),
    审核人姓名 VARCHAR(8),
    变动前部门 VARCHAR(20),
    变动前职务 VARCHAR(20),
    变动前基本工资 NUMERIC(14,2) DEFAULT 0,
    变动前人事状态 SMALLINT,
    变动后部门 VARCHAR(20),
    变动后职务 VARCHAR(20),
    变动后基本工资 NUMERIC(14,2) DEFAULT 0,
    变动后人事状态 SMALLINT,
    操作员姓名 VARCHAR(8),
    操作员代码 VARCHAR(6)
);

CREATE TABLE E_岗位职务变动类型 (
    变动类型代码 SMALLINT PRIMARY KEY,
    岗位职务变动类型描述 VARCHAR(20)
);

CREATE TABLE E_人员离职登记明细 (
    ID {{ID}},
    人事档案编号 VARCHAR(12),
    员工姓名 VARCHAR(8),
    员工代码 VARCHAR(6),
    姓名拼音 VARCHAR(10),
    部门名称 VARCHAR(20),
    职务 VARCHAR(20),
    登记日期 VARCHAR(10),
    离职日期 VARCHAR(10),
    离职原因 TEXT,
    审核人姓名 VARCHAR(8),
    操作员姓名 VARCHAR(8),
    操作员代码 VARCHAR(6)
);

-- 奖惩类型: 奖励 or 处罚.
CREATE TABLE E_考核奖惩明细 (
    ID {{ID}},
    人事档案编号 VARCHAR(12),
    员工姓名 VARCHAR(8),
    员工代码 VARCHAR(6),
    部门名称 VARCHAR(20),
    职务 VARCHAR(20),
    登记日期 VARCHAR(10),
    执行日期 VARCHAR(10),
    奖惩类型 VARCHAR(8),
    奖惩原因及文号 TEXT,
    奖惩办法 TEXT,
    审核人姓名 VARCHAR(8),
    警告罚金 NUMERIC(14,2) DEFAULT 0,
    记过罚金 NUMERIC(14,2) DEFAULT 0,
    记大过罚金 NUMERIC(14,2) DEFAULT 0,
    嘉奖奖金 NUMERIC(14,2) DEFAULT 0,
    记功奖金 NUMERIC(14,2) DEFAULT 0,
    记大功奖金 NUMERIC(14,2) DEFAULT 0,
    操作员姓名 VARCHAR(8),
    操作员代码 VARCHAR(6)
);

-- Daily attendance; 迟退旷状态 is the day's attendance code 1 to 5.
CREATE TABLE E_日考勤表 (
    日期 VARCHAR(10) NOT NULL,
    员工姓名 VARCHAR(8),
    员工代码 VARCHAR(6) NOT NULL,
    姓名拼音 VARCHAR(10),
    上班打卡时间 VARCHAR(8),
    下班打卡时间 VARCHAR(8),
    迟退旷状态 SMALLINT,
    迟退差时 VARCHAR(20),
    特例核准否 SMALLINT NOT NULL DEFAULT 0,
    特例核准人姓名 VARCHAR(8),
    PRIMARY KEY (员工代码, 日期)
);

-- Monthly attendance sheet: D1 to D31 hold the attendance code of each day.
CREATE TABLE E_月考勤明细 (
    员工姓名 VARCHAR(8),
    员工代码 VARCHAR(6) NOT NULL,
    IC卡编号 VARCHAR(20),
    部门名称 VARCHAR(20),
    职务 VARCHAR(20),
    月份 VARCHAR(7) NOT NULL,
    D1 SMALLINT, D2 SMALLINT, D3 SMALLINT, D4 SMALLINT, D5 SMALLINT, D6 SMALLINT, D7 SMALLINT, D8 SMALLINT,
    D9 SMALLINT, D10 SMALLINT, D11 SMALLINT, D12 SMALLINT, D13 SMALLINT, D14 SMALLINT, D15 SMALLINT, D16 SMALLINT,
    D17 SMALLINT, D18 SMALLINT, D19 SMALLINT, D20 SMALLINT, D21 SMALLINT, D22 SMALLINT, D23 SMALLINT, D24 SMALLINT,
    D25 SMALLINT, D26 SMALLINT, D27 SMALLINT, D28 SMALLINT, D29 SMALLINT, D30 SMALLINT, D31 SMALLINT,
    出勤次数 INTEGER DEFAULT 0,
    迟到次数 INTEGER DEFAULT 0,
    早退次数 INTEGER DEFAULT 0,
    旷工次数 INTEGER DEFAULT 0,
    请假次数 INTEGER DEFAULT 0,
    PRIMARY KEY (员工代码, 月份)
);

-- Monthly shift plan: S1 to S31 day codes (1 work, 10 rest, 11-16 trip and
-- leave), A1 to A31 and B1 to B31 start and end times "HH:mm:ss".
CREATE TABLE E_月排班表 (
    员工姓名 VARCHAR(8),
    员工代码 VARCHAR(6) NOT NULL,
    IC卡编号 VARCHAR(20),
    部门名称 VARCHAR(20),
    职务 VARCHAR(20),
    月份 VARCHAR(7) NOT NULL,
    S1 SMALLINT, S2 SMALLINT, S3 SMALLINT, S4 SMALLINT, S5 SMALLINT, S6 SMALLINT, S7 SMALLINT, S8 SMALLINT,
    S9 SMALLINT, S10 SMALLINT, S11 SMALLINT, S12 SMALLINT, S13 SMALLINT, S14 SMALLINT, S15 SMALLINT, S16 SMALLINT,
    S17 SMALLINT, S18 SMALLINT, S19 SMALLINT, S20 SMALLINT, S21 SMALLINT, S22 SMALLINT, S23 SMALLINT, S24 SMALLINT,
    S25 SMALLINT, S26 SMALLINT, S27 SMALLINT, S28 SMALLINT, S29 SMALLINT, S30 SMALLINT, S31 SMALLINT,
    A1 VARCHAR(8), A2 VARCHAR(8), A3 VARCHAR(8), A4 VARCHAR(8), A5 VARCHAR(8), A6 VARCHAR(8), A7 VARCHAR(8), A8 VARCHAR(8),
    A9 VARCHAR(8), A10 VARCHAR(8), A11 VARCHAR(8), A12 VARCHAR(8), A13 VARCHAR(8), A14 VARCHAR(8), A15 VARCHAR(8), A16 VARCHAR(8),
    A17 VARCHAR(8), A18 VARCHAR(8), A19 VARCHAR(8), A20 VARCHAR(8), A21 VARCHAR(8), A22 VARCHAR(8), A23 VARCHAR(8), A24 VARCHAR(8),
    A25 VARCHAR(8), A26 VARCHAR(8), A27 VARCHAR(8), A28 VARCHAR(8), A29 VARCHAR(8), A30 VARCHAR(8), A31 VARCHAR(8),
    B1 VARCHAR(8), B2 VARCHAR(8), B3 VARCHAR(8), B4 VARCHAR(8), B5 VARCHAR(8), B6 VARCHAR(8), B7 VARCHAR(8), B8 VARCHAR(8),
    B9 VARCHAR(8), B10 VARCHAR(8), B11 VARCHAR(8), B12 VARCHAR(8), B13 VARCHAR(8), B14 VARCHAR(8), B15 VARCHAR(8), B16 VARCHAR(8),
    B17 VARCHAR(8), B18 VARCHAR(8), B19 VARCHAR(8), B20 VARCHAR(8), B21 VARCHAR(8), B22 VARCHAR(8), B23 VARCHAR(8), B24 VARCHAR(8),
    B25 VARCHAR(8), B26 VARCHAR(8), B27 VARCHAR(8), B28 VARCHAR(8), B29 VARCHAR(8), B30 VARCHAR(8), B31 VARCHAR(8),
    PRIMARY KEY (员工代码, 月份)
);

CREATE TABLE E_最大应聘建档编号 (
    应聘建档编号 VARCHAR(12) NOT NULL
);

CREATE TABLE E_最大人事档案号 (
    人事档案编号 VARCHAR(12) NOT NULL
);

-- Chart colour of each education level, a whole-number colour as text.
CREATE TABLE E_学历颜色 (
    学历 VARCHAR(20) PRIMARY KEY,
    学历颜色 VARCHAR(10)
);

-- ===========================================================================
-- Views
-- ===========================================================================

-- Every room with its state, area, type, open bill and reservation. Areas,
-- types and bills are outer joins: a room whose codes were deleted still shows,
-- and a settled room keeps a bill number whose bill is no longer open.
CREATE VIEW V_RoomStateDisplay AS
SELECT r.房台代码, r.房台名称, r.房台区域代码, r.房台类型代码, r.容纳人数,
       r.出品部门代码1, r.出品部门代码2, r.出品部门代码3, r.房台执行菜品单价,
       r.房台费, r.节目费单价, r.节目费, r.小时费单价, r.最低消费单价, r.最低消费,
       r.自动落单方案代码, r.结算收银MacAddr, r.启用即付款结算, r.启用最低消费,
       r.启用状态, r.启用小时计费, r.房台状态代码, r.当日开台次数, r.消费限制金额,
       r.帐单号, r.预订服务号, r.客户姓名, r.已收取最低消费,
       s.房台状态描述, s.房台状态颜色,
       a.房台区域描述,
       t.房台类型描述,
       b.开台时间, b.赠送金额, b.应收金额,
       CASE WHEN b.帐单号 IS NOT NULL THEN b.订位人姓名 ELSE v.订位人姓名 END AS 订位人姓名,
       CAST('' AS VARCHAR(10)) AS 特殊菜品前缀
FROM T_房台库 r
LEFT JOIN T_房台状态 s ON s.房台状态代码 = r.房台状态代码
LEFT JOIN T_房台区域 a ON a.房台区域代码 = r.房台区域代码
LEFT JOIN T_房台类型 t ON t.房台类型代码 = r.房台类型代码
LEFT JOIN T_帐单库 b ON b.帐单号 = r.帐单号 AND b.帐单状态代码 = 0
LEFT JOIN T_预订事务 v ON v.预订服务号 = r.预订服务号;

-- One row per state code; enabled rooms only are counted.
CREATE VIEW V_房台状态统计 AS
SELECT s.房台状态代码, s.房台状态描述, s.房台状态颜色,
       (SELECT COUNT(*) FROM T_房台库 r
         WHERE r.房台状态代码 = s.房台状态代码 AND r.启用状态 = 1) AS RoomStateCount
FROM T_房台状态 s;

-- Placed lines of instant-pay bills that are not void.
CREATE VIEW V_即付款消费明细 AS
SELECT d.ID, d.帐单号, d.房台代码, d.房台名称, d.落单序号, d.明细号, d.落单时间,
       d.菜品代码, d.菜品名称, d.单位, d.单价, d.数量, d.金额,
       d.出品状态, d.出品时间, d.付款状态,
       d.提赠方式代码, d.提赠人姓名, d.提赠人代码,
       d.点菜人代码, d.点菜人姓名, d.传菜人代码, d.传菜人姓名,
       d.收款人姓名, d.收款人代码, d.取消单否, d.启用允许打折, d.启用计入最低消费,
       r.结算收银MacAddr
FROM T_消费明细库 d
JOIN T_帐单库 b ON b.帐单号 = d.帐单号 AND b.收入类别 = 1 AND b.帐单状态代码 <> 2
LEFT JOIN T_房台库 r ON r.房台代码 = d.房台代码
WHERE COALESCE(d.明细号, '') <> '';

-- Just-placed lines that production has neither confirmed nor seen cancelled.
-- Each station adds its own department condition.
CREATE VIEW V_刚落单菜品明细 AS
SELECT d.ID, d.房台代码, d.房台名称, d.落单时间, d.落单序号, d.出品部门代码,
       d.帐单号, d.点菜人姓名, d.菜品代码, d.菜品名称, d.数量, d.单位, d.单价, d.金额,
       d.提赠人姓名, d.提赠方式代码, d.出品要求
FROM T_消费明细库 d
WHERE d.出品状态 = '刚落单' AND d.取消单否 = 0 AND d.确认出品否 = 0;

-- Produced quantity per department and category.
CREATE VIEW V_菜类出品统计 AS
SELECT d.出品部门代码, d.菜类代码, c.菜类名称, SUM(d.数量) AS 总数
FROM T_消费明细库 d
LEFT JOIN T_菜类库 c ON c.菜类代码 = d.菜类代码
WHERE d.出品状态 = '已出品' AND d.确认出品否 = 1 AND d.取消单否 = 0
GROUP BY d.出品部门代码, d.菜类代码, c.菜类名称;

-- Placed lines with the text of their kind (gift lines read exactly 赠送).
CREATE VIEW V_消费明细统计 AS
SELECT d.*, k.提赠方式描述
FROM T_消费明细库 d
LEFT JOIN T_提赠方式代码描述 k ON k.提赠方式代码 = d.提赠方式代码
WHERE COALESCE(d.明细号, '') <> '';

CREATE VIEW V_历史消费明细统计 AS
SELECT d.*, k.提赠方式描述
FROM T_历史消费明细库 d
LEFT JOIN T_提赠方式代码描述 k ON k.提赠方式代码 = d.提赠方式代码
WHERE COALESCE(d.明细号, '') <> '';

-- History lines by consumption class (the statistic class of the category).
CREATE VIEW V_历史消费分类统计 AS
SELECT d.ID, d.查询日期, d.帐单号, d.日期, d.菜品代码, d.菜品名称, d.菜类代码,
       COALESCE(s.统计名称, '') AS 消费类,
       d.数量, d.金额 AS 小计, d.提赠方式代码, d.取消单否
FROM T_历史消费明细库 d
LEFT JOIN T_菜类库 c ON c.菜类代码 = d.菜类代码
LEFT JOIN T_菜类统计分类 s ON s.统计代码 = c.菜类统计代码;

CREATE VIEW V_消费明细查询 AS
SELECT * FROM T_消费明细库;

-- Cards with their member files; a card without a file stays visible.
CREATE VIEW V_会员卡综合信息 AS
SELECT c.会员卡编号, c.类别代码, c.类别名称, c.状态代码, c.状态描述, c.发卡日期, c.截止日期,
       c.面值金额, c.余额, c.累计消费金额, c.积分, c.核对日期, c.核对人姓名,
       m.姓名, m.性别, m.职务, m.手机, m.证件号码, m.备注, m.出生日期
FROM T_会员卡信息 c
LEFT JOIN T_会员档案 m ON m.会员卡编号 = c.会员卡编号;

CREATE VIEW V_会员卡销售明细 AS
SELECT c.发卡时间 AS 销售日期, c.会员卡编号, c.类别代码, c.类别名称 AS 会员卡类别名称,
       c.面值金额, c.实收金额, c.余额, c.累计消费金额,
       m.姓名, c.发卡人姓名 AS 销售人姓名
FROM T_会员卡信息 c
LEFT JOIN T_会员档案 m ON m.会员卡编号 = c.会员卡编号;

-- Card payments of the open business day; the payment line's 备注 holds the card number.
CREATE VIEW V_当日会员卡消费记录 AS
SELECT p.ID, TRIM(p.备注) AS 会员卡编号, p.帐单号, p.付款金额, p.收银员姓名,
       b.房台名称, b.开台时间
FROM T_帐单付款方式明细 p
JOIN T_帐单库 b ON b.帐单号 = p.帐单号
WHERE p.付款方式名称 = '会员卡';

CREATE VIEW V_历史会员卡消费记录 AS
SELECT p.ID, TRIM(p.备注) AS 会员卡编号, p.帐单号, p.付款金额, p.收银员姓名,
       b.房台名称, b.开台时间, p.查询日期
FROM T_历史帐单付款方式明细 p
JOIN T_历史帐单库 b ON b.帐单号 = p.帐单号
WHERE p.付款方式名称 = '会员卡';

-- Top-ups and card payments of the open business day, one row each. Top-ups
-- are never moved to history: those of the open day are the ones whose
-- business date is not before 当前营业日期 (all of them before the first close).
CREATE VIEW V_当日会员卡充值消费报表 AS
SELECT c.类别名称, r.会员卡编号, m.姓名, c.余额, c.累计消费金额,
       r.充值金额, r.日期 AS 充值时间, r.实收金额,
       CAST(NULL AS NUMERIC(14,2)) AS 消费金额,
       CAST(NULL AS VARCHAR(20)) AS 房台名称,
       r.操作员姓名
FROM T_会员卡充值记录明细 r
LEFT JOIN T_会员卡信息 c ON c.会员卡编号 = r.会员卡编号
LEFT JOIN T_会员档案 m ON m.会员卡编号 = r.会员卡编号
WHERE r.查询日期 >= COALESCE((SELECT p.当前营业日期 FROM T_经营参数 p WHERE p.ID = 1), '')
UNION ALL
SELECT c.类别名称, TRIM(y.备注) AS 会员卡编号, m.姓名, c.余额, c.累计消费金额,
       CAST(NULL AS NUMERIC(14,2)) AS 充值金额,
       CAST(NULL AS TEXT) AS 充值时间,
       CAST(NULL AS NUMERIC(14,2)) AS 实收金额,
       y.付款金额 AS 消费金额,
       b.房台名称,
       y.收银员姓名 AS 操作员姓名
FROM T_帐单付款方式明细 y
LEFT JOIN T_帐单库 b ON b.帐单号 = y.帐单号
LEFT JOIN T_会员卡信息 c ON c.会员卡编号 = TRIM(y.备注)
LEFT JOIN T_会员档案 m ON m.会员卡编号 = TRIM(y.备注)
WHERE y.付款方式名称 = '会员卡';

-- Top-ups of closed days and card payments of the history, with 查询日期.
CREATE VIEW V_历史会员卡充值消费报表 AS
SELECT c.类别名称, r.会员卡编号, m.姓名, c.余额, c.累计消费金额,
       r.充值金额, r.日期 AS 充值时间, r.实收金额,
       CAST(NULL AS NUMERIC(14,2)) AS 消费金额,
       CAST(NULL AS VARCHAR(20)) AS 房台名称,
       r.操作员姓名, r.查询日期
FROM T_会员卡充值记录明细 r
LEFT JOIN T_会员卡信息 c ON c.会员卡编号 = r.会员卡编号
LEFT JOIN T_会员档案 m ON m.会员卡编号 = r.会员卡编号
WHERE r.查询日期 < COALESCE((SELECT p.当前营业日期 FROM T_经营参数 p WHERE p.ID = 1), '')
UNION ALL
SELECT c.类别名称, TRIM(y.备注) AS 会员卡编号, m.姓名, c.余额, c.累计消费金额,
       CAST(NULL AS NUMERIC(14,2)) AS 充值金额,
       CAST(NULL AS TEXT) AS 充值时间,
       CAST(NULL AS NUMERIC(14,2)) AS 实收金额,
       y.付款金额 AS 消费金额,
       b.房台名称,
       y.收银员姓名 AS 操作员姓名,
       y.查询日期
FROM T_历史帐单付款方式明细 y
LEFT JOIN T_历史帐单库 b ON b.帐单号 = y.帐单号
LEFT JOIN T_会员卡信息 c ON c.会员卡编号 = TRIM(y.备注)
LEFT JOIN T_会员档案 m ON m.会员卡编号 = TRIM(y.备注)
WHERE y.付款方式名称 = '会员卡';

-- Each reservation once, with the minimum and received amounts of the bills
-- opened from it (live and history, void bills left out; 0 when none).
CREATE VIEW V_咨客订房汇总 AS
SELECT v.查询日期, v.预订受理否, v.取消预订否, v.预订服务号, v.受理日期,
       v.订位人代码, v.订位人姓名, v.客户姓名, v.预订房台代码, v.预订房台名称,
       COALESCE((SELECT SUM(b.最低消费金额) FROM T_帐单库 b
                  WHERE b.预订服务号 = v.预订服务号 AND b.帐单状态代码 <> 2), 0)
     + COALESCE((SELECT SUM(h.最低消费金额) FROM T_历史帐单库 h
                  WHERE h.预订服务号 = v.预订服务号 AND h.帐单状态代码 <> 2), 0) AS 最低消费金额,
       COALESCE((SELECT SUM(b.实收金额) FROM T_帐单库 b
                  WHERE b.预订服务号 = v.预订服务号 AND b.帐单状态代码 <> 2), 0)
     + COALESCE((SELECT SUM(h.实收金额) FROM T_历史帐单库 h
                  WHERE h.预订服务号 = v.预订服务号 AND h.帐单状态代码 <> 2), 0) AS 实收金额
FROM T_预订事务 v;

CREATE VIEW V_赠送人可赠菜品库 AS
SELECT g.赠送人代码, g.菜品代码, i.菜品名称, i.单位, g.限制数量, g.可赠数量
FROM T_赠送人可赠菜品库 g
LEFT JOIN T_菜品库 i ON i.菜品代码 = g.菜品代码;

-- Spending per room over the live bills that are not void.
CREATE VIEW V_房台消费排行 AS
SELECT b.房台代码, MAX(b.房台名称) AS 房台名称,
       SUM(b.最低消费金额) AS 最低消费金额,
       SUM(b.合计金额) AS 合计金额
FROM T_帐单库 b
WHERE b.帐单状态代码 <> 2
GROUP BY b.房台代码;

-- Rooms with guests (states 3 to 7) and the hostesses at them: 公关员姓名 is
-- every distinct name on the open bill, each followed by a semicolon, '' when
-- none. The names are chained in ascending order by a recursive query, which
-- both engines run unchanged.
CREATE VIEW V_CalletRoomState AS
WITH RECURSIVE 公关串 (帐单号, 姓名, 串) AS (
    SELECT p.帐单号, CAST(MIN(p.公关员姓名) AS VARCHAR(8)),
           CAST(MIN(p.公关员姓名) || ';' AS TEXT)
    FROM T_公关业务明细 p
    WHERE COALESCE(p.公关员姓名, '') <> '' AND COALESCE(p.帐单号, '') <> ''
    GROUP BY p.帐单号
    UNION
    SELECT q.帐单号, CAST(x.公关员姓名 AS VARCHAR(8)),
           CAST(q.串 || x.公关员姓名 || ';' AS TEXT)
    FROM 公关串 q
    JOIN T_公关业务明细 x ON x.帐单号 = q.帐单号 AND x.公关员姓名 > q.姓名
    WHERE NOT EXISTS (SELECT 1 FROM T_公关业务明细 y
                      WHERE y.帐单号 = q.帐单号 AND y.公关员姓名 > q.姓名
                        AND y.公关员姓名 < x.公关员姓名)
)
SELECT r.房台代码, r.房台名称, r.房台状态代码, r.最低消费, r.帐单号,
       b.消费人数, b.订位人姓名,
       COALESCE(h.串, '') AS 公关员姓名
FROM T_房台库 r
LEFT JOIN T_帐单库 b ON b.帐单号 = r.帐单号 AND b.帐单状态代码 = 0
LEFT JOIN 公关串 h ON h.帐单号 = r.帐单号
     AND NOT EXISTS (SELECT 1 FROM T_公关业务明细 z
                     WHERE z.帐单号 = h.帐单号 AND z.公关员姓名 > h.姓名)
WHERE r.房台状态代码 BETWEEN 3 AND 7;

CREATE VIEW V_部门职务 AS
SELECT d.部门代码, d.部门名称, p.职务名称
FROM S_职务分类 p
JOIN S_部门库 d ON d.部门代码 = p.部门代码;

CREATE VIEW V_人事状态统计 AS
SELECT s.人事状态代码, s.人事状态描述, s.人事状态颜色,
       (SELECT COUNT(*) FROM E_人事档案 e WHERE e.人事状态代码 = s.人事状态代码) AS 人数
FROM E_人事状态 s;

-- Current staff (not departed) per education level; grey when no colour is set.
CREATE VIEW V_人事学历统计 AS
SELECT e.学历, COALESCE(c.学历颜色, '8421504') AS 学历颜色, COUNT(*) AS 人数
FROM E_人事档案 e
LEFT JOIN E_学历颜色 c ON c.学历 = e.学历
WHERE COALESCE(e.人事状态代码, 0) <> 5
GROUP BY e.学历, c.学历颜色;

CREATE VIEW V_部门人员配额统计 AS
SELECT d.部门代码, d.部门名称,
       (SELECT COUNT(*) FROM E_人事档案 e
         WHERE e.部门名称 = d.部门名称 AND COALESCE(e.人事状态代码, 0) <> 5) AS 人数
FROM S_部门库 d;

CREATE VIEW V_职务分类人数统计 AS
SELECT e.职务, COUNT(*) AS 人数
FROM E_人事档案 e
WHERE COALESCE(e.人事状态代码, 0) <> 5
GROUP BY e.职务;

-- ===========================================================================
-- Indexes
-- ===========================================================================

-- Order lines: by bill, production polls, pending lines of one orderer,
-- bundles by order number, returns by their original line.
CREATE INDEX ix_consume_bill ON T_消费明细库 (帐单号);
CREATE INDEX ix_consume_dept_state ON T_消费明细库 (出品部门代码, 出品状态);
CREATE INDEX ix_consume_dept_confirm ON T_消费明细库 (出品部门代码, 确认出品否);
CREATE INDEX ix_consume_bill_orderer ON T_消费明细库 (帐单号, 点菜人代码);
CREATE INDEX ix_consume_orderno ON T_消费明细库 (落单序号);
CREATE INDEX ix_consume_return ON T_消费明细库 (退品原ID);
CREATE INDEX ix_hconsume_qdate ON T_历史消费明细库 (查询日期);
CREATE INDEX ix_hconsume_bill ON T_历史消费明细库 (帐单号);
CREATE INDEX ix_hconsume_date ON T_历史消费明细库 (日期);

-- Bills.
CREATE INDEX ix_bill_state ON T_帐单库 (帐单状态代码, 收入类别);
CREATE INDEX ix_bill_qdate ON T_帐单库 (查询日期);
CREATE INDEX ix_bill_room ON T_帐单库 (房台代码);
CREATE INDEX ix_bill_reserve ON T_帐单库 (预订服务号);
CREATE INDEX ix_hbill_qdate ON T_历史帐单库 (查询日期);
CREATE INDEX ix_hbill_reserve ON T_历史帐单库 (预订服务号);
CREATE INDEX ix_hbill_card ON T_历史帐单库 (会员卡编号);

-- Payment lines.
CREATE INDEX ix_pay_bill ON T_帐单付款方式明细 (帐单号);
CREATE INDEX ix_hpay_bill ON T_历史帐单付款方式明细 (帐单号);
CREATE INDEX ix_hpay_qdate ON T_历史帐单付款方式明细 (查询日期);

-- Move logs, hostess logs, operation logs.
CREATE INDEX ix_move_date ON T_转并台日志 (日期);
CREATE INDEX ix_hmove_qdate ON T_历史转并台日志 (查询日期);
CREATE INDEX ix_hmove_date ON T_历史转并台日志 (日期);
CREATE INDEX ix_pr_bill ON T_公关业务明细 (帐单号);
CREATE INDEX ix_hpr_date ON T_历史公关业务明细 (日期);
CREATE INDEX ix_hpr_qdate ON T_历史公关业务明细 (查询日期);
CREATE INDEX ix_oplog_user_time ON S_系统操作日志 (员工代码, 操作时间);
CREATE INDEX ix_oplog_time ON S_系统操作日志 (操作时间);
CREATE INDEX ix_hoplog_qdate ON S_历史系统操作日志 (查询日期);
CREATE INDEX ix_hoplog_user_time ON S_历史系统操作日志 (员工代码, 操作时间);

-- Reservations and walk-outs.
CREATE INDEX ix_reserve_qdate_state ON T_预订事务 (查询日期, 取消预订否, 预订受理否);
CREATE INDEX ix_reserve_room ON T_预订事务 (预订房台代码);
CREATE INDEX ix_walkout_qdate ON T_走客登记明细 (查询日期);

-- Member cards, top-ups and stored liquor.
CREATE INDEX ix_card_class ON T_会员卡信息 (类别代码);
CREATE INDEX ix_card_state ON T_会员卡信息 (状态代码);
CREATE INDEX ix_card_serial ON T_会员卡信息 (cardserial);
CREATE INDEX ix_member_name ON T_会员档案 (姓名);
CREATE INDEX ix_member_cert ON T_会员档案 (证件号码);
CREATE INDEX ix_topup_card_date ON T_会员卡充值记录明细 (会员卡编号, 日期);
CREATE INDEX ix_topup_qdate ON T_会员卡充值记录明细 (查询日期);
CREATE INDEX ix_liquorlog_card ON T_会员卡存取酒记录明细 (会员卡编号, 操作时间);
CREATE INDEX ix_liquortake_card ON T_会员卡取酒记录 (会员卡编号, 取酒日期);

-- Menu and staff look-ups.
CREATE INDEX ix_dish_category ON T_菜品库 (菜类代码);
CREATE INDEX ix_setmember_plan ON T_套餐成员明细 (套餐方案代码);
CREATE INDEX ix_autoorder_plan ON T_自动落单项明细 (自动落单方案代码);
CREATE INDEX ix_pendingset_bill ON T_备落单套餐成员明细 (帐单号, 套餐方案代码);
CREATE INDEX ix_giftcond_period ON T_消费赠送条件 (代码, 菜品代码);
CREATE INDEX ix_clerk_serial ON T_点单员 (cardserial);
CREATE INDEX ix_manager_serial ON T_高级经营权限人 (cardserial);
CREATE INDEX ix_daysum_qdate ON T_历史日营业汇总统计表 (查询日期);

-- Personnel.
CREATE INDEX ix_staff_state ON E_人事档案 (人事状态代码);
CREATE INDEX ix_staff_dept ON E_人事档案 (部门名称);
CREATE INDEX ix_assess_applicant ON E_录用考核 (应聘建档编号);
CREATE INDEX ix_assessitem_applicant ON E_录用考核项目明细 (应聘建档编号);
CREATE INDEX ix_postchange_file ON E_人事岗位职务变动明细 (人事档案编号);
CREATE INDEX ix_departure_file ON E_人员离职登记明细 (人事档案编号);
CREATE INDEX ix_reward_file ON E_考核奖惩明细 (人事档案编号);
CREATE INDEX ix_attend_day ON E_日考勤表 (日期);

-- ===========================================================================
-- Rows every installation needs
-- ===========================================================================

INSERT INTO T_经营参数 (ID) VALUES (1);
INSERT INTO T_最大落单序号 (落单序号) VALUES (0);
INSERT INTO T_最大帐单号 (帐单序号) VALUES (0);
-- The counter part starts at 0; the date part is replaced on the first issue.
INSERT INTO T_最大预订服务号 (预订服务号) VALUES ('S0000000000000');
INSERT INTO E_最大应聘建档编号 (应聘建档编号) VALUES ('YP0000000000');
INSERT INTO E_最大人事档案号 (人事档案编号) VALUES ('RS0000000000');
INSERT INTO S_最大员工代码 (员工代码) VALUES ('000000');

INSERT INTO T_房台状态 (房台状态代码, 房台状态描述, 房台状态颜色, 房台状态颜色1) VALUES
    (0, '空房', '#00C000', '#00C000'),
    (1, '今日预定房', '#FFFF00', '#FFFF00'),
    (2, '已带位', '#00FFFF', '#00FFFF'),
    (3, '已入客', '#FF0000', '#FF0000'),
    (4, '会员入客', '#FF00FF', '#FF00FF'),
    (5, '申请装房', '#FF8000', '#FF8000'),
    (6, '申请买单', '#0080FF', '#0080FF'),
    (7, '正在打单', '#8000FF', '#8000FF'),
    (8, '结帐未走房', '#808080', '#808080'),
    (9, '维修房', '#804000', '#804000');

-- Pay types of the system; the cashier handles some of them by name.
INSERT INTO T_付款方式 (付款方式代码, 付款方式名称, 统计分类代码) VALUES
    ('00', '现金', '01'),
    ('01', '信用卡', '02'),
    ('02', '支票', '01'),
    ('03', '会员卡', '03'),
    ('04', '签单', '04'),
    ('05', '记帐', '05'),
    ('06', '公司数', '06'),
    ('07', '跑单', '07');

INSERT INTO T_汇率 (币种, 汇率) VALUES ('人民币', 1);

INSERT INTO T_提赠方式代码描述 (提赠方式代码, 提赠方式描述) VALUES
    (0, '正常'),
    (1, '赠送'),
    (2, '提成'),
    (3, '取酒');

INSERT INTO E_人事状态 (人事状态代码, 人事状态描述, 人事状态颜色) VALUES
    (1, '新进', '49152'),
    (2, '在职', '16711680'),
    (3, '停职', '33023'),
    (4, '调岗', '16711808'),
    (5, '离职', '8421504');

INSERT INTO E_岗位职务变动类型 (变动类型代码, 岗位职务变动类型描述) VALUES
    (1, '升职'),
    (2, '降职'),
    (3, '调岗'),
    (4, '调薪'),
    (5, '转正');

INSERT INTO E_学历颜色 (学历, 学历颜色) VALUES
    ('小学', '12632256'),
    ('初中', '8421376'),
    ('高中', '32768'),
    ('中专', '65535'),
    ('大专', '33023'),
    ('本科', '255'),
    ('硕士', '16711680'),
    ('博士', '8388736');

-- The system administrator; its password is set by the installation command.
INSERT INTO T_系统管理员 (员工代码, 员工姓名, 密码, 启用状态, 头像代码, 启用系统设置)
VALUES ('000000', '系统管理员', '', 1, 0, 1);

INSERT INTO 打印参数表 (参数, 取值) VALUES
    ('横向打印', '0'),
    ('左边距', '20'),
    ('上边距', '40'),
    ('打印内容', '卡号：@卡号@$$姓名：@姓名@$$余额：@余额@$$积分：@积分@');
