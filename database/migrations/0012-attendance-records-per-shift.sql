-- An employee may have several daily attendance records on one day (a
-- night shift and a day shift, two punch pairs): each record has its own
-- ID, and employee and day are no longer a key.
CREATE TABLE E_日考勤表_new (
    ID {{ID}},
    日期 VARCHAR(10) NOT NULL,
    员工姓名 VARCHAR(8),
    员工代码 VARCHAR(6) NOT NULL,
    姓名拼音 VARCHAR(10),
    上班打卡时间 VARCHAR(8),
    下班打卡时间 VARCHAR(8),
    迟退旷状态 SMALLINT,
    迟退差时 VARCHAR(20),
    特例核准否 SMALLINT NOT NULL DEFAULT 0,
    特例核准人姓名 VARCHAR(8)
);

INSERT INTO E_日考勤表_new (日期, 员工姓名, 员工代码, 姓名拼音, 上班打卡时间, 下班打卡时间, 迟退旷状态, 迟退差时,
                         特例核准否, 特例核准人姓名)
    SELECT 日期, 员工姓名, 员工代码, 姓名拼音, 上班打卡时间, 下班打卡时间, 迟退旷状态, 迟退差时, 特例核准否, 特例核准人姓名
    FROM E_日考勤表 ORDER BY 日期, 员工代码;

DROP TABLE E_日考勤表;

ALTER TABLE E_日考勤表_new RENAME TO E_日考勤表;

CREATE INDEX ix_attend_day ON E_日考勤表 (日期);

CREATE INDEX ix_attend_employee_day ON E_日考勤表 (员工代码, 日期);
