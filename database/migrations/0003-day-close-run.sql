-- The day close's run record: the business day being closed, the last step
-- done (-1 before step 0 has finished), the station that ran it, and when it
-- began and ended (结束时间 empty while the close is unfinished).
CREATE TABLE S_日结状态 (
    营业日期 VARCHAR(10) PRIMARY KEY,
    已完成步骤 SMALLINT NOT NULL DEFAULT -1,
    站点 VARCHAR(64) NOT NULL DEFAULT '',
    开始时间 TEXT,
    结束时间 TEXT NOT NULL DEFAULT ''
);
